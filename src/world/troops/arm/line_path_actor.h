// One march line on the ground: the path with its corners rounded, drawn as a ribbon mesh with a
// begin and an end marker coloured by the line's type, the own march's moving progress and fades,
// and a short-lived arrival arrow. Pooled per kind of line by the march line manager.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"

namespace velk {
class MaterialPropertyBlock;
class Mesh;
class MeshFilter;
class Renderer;
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

/// The kind of a line, also the row of its colour tables.
enum class VELK_REFLECT MarchLineType : int32_t {
  None = 0,
  PreLookLine = 1,
  SelfMarchLine = 2,
  OtherMarchLine = 3,
  UnionMarchLine = 4,
  OtherAttackMarchLine = 5,
  LeagueMarchLine = 6,
  WhiteDirectMarchLine = 7,
  DirectUnionMarchLine = 8,
  DirectLeagueMarchLine = 9,
  RedDirectMarchLine = 10,
};

enum class VELK_REFLECT LineArrowType : int32_t { None = 0, GreenArrow = 1 };

class VELK_REFLECT LinePathActor : public Actor {
 public:
  LinePathActor();
  ~LinePathActor() override;

  VELK_NATIVE static constexpr float showArrowTime = 1.6f;
  VELK_NATIVE static constexpr float arrowFadeOutSpeed = 2.0f;
  VELK_NATIVE static constexpr float offsetCornerDistance = 1.0f;
  VELK_NATIVE static constexpr float lineSteps = 3.0f;
  VELK_NATIVE static constexpr float lineFadeTime = 0.6f;
  VELK_NATIVE inline static velk::Vector3 posOffset{0.0f, 0.06f, 0.0f};
  VELK_NATIVE inline static float pointTransYOffset = 0.06f;
  VELK_NATIVE inline static float speed = 2.0f;

  /// Starts loading the line object.
  void Start() override;
  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;

  /// Draws or redraws the line; false when the rounded path has fewer than 2 points.
  bool DrawLine(MarchLineType lineType, int64_t uid, const std::vector<velk::Vector2>& pos,
                float yOffect, LineArrowType arrowType, float scale, float moveSpeed,
                float escapleTime);
  void SetParentTrans(velk::Transform* parent);

  VELK_NATIVE void CreateGo(velk::Object* loaded);
  VELK_NATIVE velk::Mesh* LineMesh() const;
  VELK_NATIVE const std::vector<velk::Vector2>& RoundedPath() const { return point; }
  VELK_NATIVE velk::Transform* BeginMarker() const;
  VELK_NATIVE velk::Transform* EndMarker() const;
  VELK_NATIVE velk::Transform* Arrow() const;
  VELK_NATIVE float EscapeProcessTime() const { return escapeProcessTime; }
  VELK_NATIVE float PathMoveTotalTime() const { return pathMoveTotalTime; }
  VELK_NATIVE float TextureRepeat() const { return textureRepeat; }
  /// The ribbon's progress and alpha last written.
  VELK_NATIVE float Progress() const { return _progress; }
  VELK_NATIVE float Alpha() const { return _alpha; }

 private:
  void ScaleLineTrans();
  void DrawLineImmediate();
  void CreatePathMesh(const std::vector<velk::Vector2>& points, MarchLineType lineType);
  void formatPointTrans(velk::Transform* marker, velk::Vector2 lastPos, velk::Vector2 prelastPos);
  void SetPathStyle(MarchLineType lineType);
  void SetArrowStyle(LineArrowType arrowType);
  void SetCacheLineVisble(bool visible);
  void SetRibbonValues(float progress, float alpha);
  void SetMarkerAlpha(float alpha);
  bool SameAsLastDraw(const std::vector<velk::Vector2>& pos) const;
  bool IsLoaded() const;

  velk::Ref<Velk::Res::AssetReference> assetRef;
  velk::Weak<velk::SceneObject> _lineObject;
  velk::Weak<velk::MeshFilter> _lineMeshFilter;
  velk::Weak<velk::Transform> lineMeshRoot;
  velk::Weak<velk::Transform> beginPosTrans;
  velk::Weak<velk::Transform> endPosTrans;
  velk::Weak<velk::Transform> arrowTrans;
  velk::Weak<velk::Renderer> beginRender;
  velk::Weak<velk::Renderer> endRender;
  velk::Weak<velk::Renderer> _lineRender;
  velk::Ref<velk::MaterialPropertyBlock> beginPosBlock;
  velk::Ref<velk::MaterialPropertyBlock> endPosBlock;
  velk::Ref<velk::MaterialPropertyBlock> _lineRenerMPB;
  velk::Ref<velk::Mesh> _mesh;
  velk::Weak<velk::Transform> _parent;
  float textureRepeat = 0.0f;
  float lineFadeInverseTime = 1.0f / lineFadeTime;
  float roadWidth = 0.35f;
  float tiling = 2.0f;
  float escapeShowTime = -1.0f;
  float escapeFadeValue = -1.0f;
  float moveSpeed = 0.0f;
  float lineScale = 1.0f;
  int64_t uid = 0;
  std::vector<velk::Vector2> point;
  MarchLineType lineType = MarchLineType::None;
  LineArrowType arrowType = LineArrowType::None;
  bool need2DrawLine = false;
  float yOffect = 0.0f;
  bool bNeedUpdateProcess = false;
  float escapeProcessTime = 0.0f;
  float pathMoveTotalTime = 0.0f;
  std::vector<velk::Vector2> lastDrawPos;
  bool bDrawLineFinish = false;
  float _progress = 0.0f;
  float _alpha = 1.0f;
  // The mesh's buffers, kept so that a redraw reuses their room.
  std::vector<velk::Vector3> _vertices;
  std::vector<velk::Color> _colors;
  std::vector<velk::Vector2> _uvs;
  std::vector<int> _indices;
};
