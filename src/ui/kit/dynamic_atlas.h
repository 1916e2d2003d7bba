// A runtime texture atlas for UI images: textures loaded at run time (icons, portraits, pictures
// by path) are copied into a few large render-texture pages so that many images share one
// texture. One atlas per page size; an atlas grows by whole pages and shrinks only when released.
// Each page keeps free rectangles, which may overlap; placing a texture cuts every free rectangle
// it meets, with a padding of 4 texels to its right and above. Entries are counted by texture
// name. Copies into pages are spread over frames by `DynamicUpdateMgr`, one texture name a frame.
// The manager owns the atlases and the record pools; an atlas owns its pages and entries.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/framework/mono_singleton.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"

namespace velk {
class Material;
class RenderTexture;
class Texture;
class Texture2D;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace GFrame {

class DynamicImage;

/// The page edge of an atlas, in texels.
enum class VELK_REFLECT DynamicAtlasGroup : int32_t {
  Size_256 = 256,
  Size_512 = 512,
  Size_1024 = 1024,
  Size_2048 = 2048,
};

/// The answer of the atlas: the texture to show (a page, the loaded texture itself, or none on
/// failure), the region in its texels and the texture name the answer is for.
using OnCallBackTexRect = velk::Delegate<void(velk::Texture*, velk::Rect, std::string)>;

/// A rectangle in page texels, y up from the page's bottom-left corner. Pooled.
class VELK_REFLECT IntegerRectangle : public velk::Object {
 public:
  VELK_PROPERTY int32_t right() const { return x + width; }
  VELK_PROPERTY int32_t top() const { return y + height; }
  VELK_PROPERTY int32_t size() const { return width * height; }
  VELK_PROPERTY velk::Rect rect() const;
  std::string ToString() const;

  VELK_FIELD int32_t x = 0;
  VELK_FIELD int32_t y = 0;
  VELK_FIELD int32_t width = 0;
  VELK_FIELD int32_t height = 0;

 private:
  friend class DynamicAtlasMgr;
  bool _pooled = false;
};

/// A pending request for a texture name. Pooled.
class VELK_REFLECT GetTextureData : public velk::Object {
 public:
  VELK_FIELD std::string name;
  VELK_FIELD OnCallBackTexRect callback;

 private:
  friend class DynamicAtlasMgr;
  bool _pooled = false;
};

/// One texture placed in an atlas. Pooled.
class VELK_REFLECT SaveTextureData : public velk::Object {
 public:
  VELK_FIELD int32_t texIndex = -1;
  VELK_FIELD int32_t referenceCount = 0;
  VELK_FIELD velk::Rect rect;

 private:
  friend class DynamicAtlasMgr;
  bool _pooled = false;
};

/// One page: a render texture and its free rectangles.
class VELK_REFLECT DynamicAtlasPage : public velk::Object {
 public:
  static constexpr const char* kCopyMaterialPath = "Material/DynamicImageCopy";
  static constexpr const char* SHADER_KEY_AREA_RECT = "_AreaRect";
  static constexpr const char* SHADER_KEY_COPY_TEXTURE = "_CopyTexture";

  DynamicAtlasPage(int32_t index, int32_t width, int32_t height);
  ~DynamicAtlasPage() override;

  VELK_PROPERTY int32_t index() const { return m_Index; }
  VELK_PROPERTY velk::RenderTexture* texture() const;
  VELK_NATIVE const std::vector<velk::Ref<IntegerRectangle>>& freeAreasList() const {
    return m_FreeAreasList;
  }
  VELK_NATIVE std::vector<velk::Ref<IntegerRectangle>>& FreeAreas() { return m_FreeAreasList; }
  /// The free rectangle to take for a texture, or -1.
  int32_t GetFreeAreaIndex(int32_t width, int32_t height, int32_t padding) const;
  /// Copies `srcTex` into the page with its bottom-left corner at (posX, posY).
  void AddTexture(float posX, float posY, velk::Texture* srcTex, const std::string& name);
  void AddFreeArea(IntegerRectangle* area);
  /// Frees the page's texture and its free rectangles.
  void Release();

 private:
  static velk::Material* CopyMaterial();

  int32_t m_Index = 0;
  velk::Ref<velk::RenderTexture> m_Texture;
  std::vector<velk::Ref<IntegerRectangle>> m_FreeAreasList;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
};

class VELK_REFLECT DynamicAtlas : public velk::Object {
 public:
  VELK_NATIVE static constexpr int32_t kPadding = 4;

  explicit DynamicAtlas(DynamicAtlasGroup group);
  ~DynamicAtlas() override;

  /// Puts an already loaded texture into the atlas and answers through `callBack`.
  void SetTexture(velk::Texture* texture, OnCallBackTexRect callBack);
  /// Loads the texture at a resource path and puts it into the atlas on a later frame.
  void GetTeture(DynamicImage* dynamicImage, const std::string& path, const std::string& name,
                 OnCallBackTexRect callback);
  bool IsUsingTexture(const std::string& name) const;
  /// Gives back one use of the entry; the last use frees its rectangle.
  void RemoveTexture(const std::string& name, bool clearRange);
  int32_t GetAtlasCount() const { return static_cast<int32_t>(m_PageList.size()); }
  /// Drops the entries, the pending requests and the loads.
  void Clear();
  /// `Clear`, then every page.
  void Release();
  DynamicAtlasPage* CreateNewPage();
  /// Places and copies a texture and answers the pending requests for its name.
  void OnRenderTexture(const std::string& name, velk::Texture* texture2D);
  /// Room for a texture: the placed rectangle and its page, or null.
  IntegerRectangle* InsertArea(int32_t width, int32_t height, VELK_OUT int32_t& index);
  /// Cuts the padded `target` out of the page's free areas; nothing without both.
  void GenerateNewFreeAreas(IntegerRectangle* target, DynamicAtlasPage* page);
  /// Appends the strips of `area` that `divider` leaves; `area` itself when no strip came of it
  /// and the divider does not cover it, else it goes back to the pool. Nothing without both.
  static void GenerateDividedAreas(IntegerRectangle* divider, IntegerRectangle* area,
                                   VELK_REF std::vector<velk::Ref<IntegerRectangle>>& results);
  /// Drops (and pools) every area that lies inside another; null entries stay.
  static void FilterSelfSubAreas(VELK_REF std::vector<velk::Ref<IntegerRectangle>>& areas);

  VELK_NATIVE DynamicAtlasPage* Page(int32_t index) const;
  VELK_NATIVE const SaveTextureData* Entry(const std::string& name) const;
  VELK_PROPERTY int32_t Size() const { return m_Width; }
  VELK_NATIVE size_t PendingCount() const { return m_GetTextureTaskList.size(); }

 private:
  void OnLoaded(velk::Weak<DynamicImage> image, std::string path, OnCallBackTexRect callback,
                velk::Object* asset);

  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_Padding = kPadding;
  std::vector<velk::Ref<DynamicAtlasPage>> m_PageList;
  std::vector<velk::Ref<GetTextureData>> m_GetTextureTaskList;
  std::vector<velk::Ref<IntegerRectangle>> m_WaitAddNewAreaList;
  velk::OrderedMap<std::string, velk::Ref<SaveTextureData>> m_UsingTexture;
  velk::OrderedMap<std::string, std::vector<velk::Ref<Velk::Res::AssetReference>>>
      m_tempAssetReference;
};

class VELK_REFLECT DynamicAtlasMgr : public velk::Object, public Singleton<DynamicAtlasMgr> {
 public:
  /// Scripts reach the one instance through `Instance`.
  VELK_NATIVE DynamicAtlasMgr() = default;

  DynamicAtlas* GetDynamicAtlas(DynamicAtlasGroup group);
  DynamicAtlas* GetDynamicAtlas(int32_t group) {
    return GetDynamicAtlas(static_cast<DynamicAtlasGroup>(group));
  }
  /// The atlas of the group if it exists; makes none.
  VELK_NATIVE DynamicAtlas* FindDynamicAtlas(DynamicAtlasGroup group) const;
  IntegerRectangle* AllocateIntegerRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
  /// Pools the rectangle; one that is pooled already is not pooled twice.
  void ReleaseIntegerRectangle(IntegerRectangle* rectangle);
  SaveTextureData* AllocateSaveTextureData();
  void ReleaseSaveTextureData(SaveTextureData* data);
  GetTextureData* AllocateGetTextureData();
  void ReleaseGetTextureData(GetTextureData* data);
  void ClearAllCache();
  /// Releases every atlas and the update queue; images showing their pages let go of them.
  void OnDestroy();
  void DebugLog(int32_t size) {}

  VELK_NATIVE size_t PooledRectangles() const { return m_IntegerRectangleList.size(); }

 private:
  std::map<DynamicAtlasGroup, velk::Ref<DynamicAtlas>> m_DynamicAtlasMap;
  std::vector<velk::Ref<GetTextureData>> m_GetTextureDataList;
  std::vector<velk::Ref<SaveTextureData>> m_SaveTextureDataList;
  std::vector<velk::Ref<IntegerRectangle>> m_IntegerRectangleList;
};

/// Runs the queued copies of one texture name per frame. One live instance.
class VELK_REFLECT DynamicUpdateMgr : public MonoSingleton<DynamicUpdateMgr> {
 public:
  using Action = velk::Delegate<void()>;

  void AddAction(const std::string& texName, Action action);
  void RemoveAction(const std::string& texName, const Action& action);
  VELK_NATIVE size_t WaitingNames() const { return renderTextureActions.size(); }

 protected:
  void Update() override;

 private:
  std::map<std::string, std::vector<Action>> renderTextureActions;
};

}  // namespace GFrame
