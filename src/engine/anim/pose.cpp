/*
 * Clip curves are resolved to values on the objects below a root, mixed, and written back, and
 * animation events are sent to component methods. `Bind` turns a clip's curves into indexes into
 * the shared `_targets` list, so clips that drive the same value meet in one target. A frame runs
 * `Begin`, then `BeginLayer`, `Add` per clip and `EndLayer` for each layer from the bottom up,
 * then `Commit`. `Add` binds clips on demand, so targets can appear in the middle of a frame.
 * `FireEvents` works apart from the mixer and needs just the object, the clip and a time span.
 */
#include "engine/anim/pose.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "engine/anim/animation_clip.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/class_info.h"

namespace velk::detail {
namespace {

// The prefix is stored without its dot, and `width` bounds the channel letter: "localPosition.w"
// gives channel 3, which a width of 3 refuses.
struct ChannelName {
  std::string_view prefix;
  TargetKind kind;
  int width;
};

constexpr ChannelName kTransformChannels[] = {
    {"localPosition", TargetKind::Position, 3},
    {"localRotation", TargetKind::Rotation, 4},
    {"localEulerAngles", TargetKind::Euler, 3},
    {"localScale", TargetKind::Scale, 3},
};

/// "x", "r" and their kin as a channel index; -1 for anything else.
int ChannelIndex(std::string_view suffix) {
  // "y" and "g" both give 1, so a colour and a vector can be keyed with either alphabet.
  static constexpr std::string_view kXyzw = "xyzw";
  static constexpr std::string_view kRgba = "rgba";
  if (suffix.size() != 1) return -1;
  if (size_t at = kXyzw.find(suffix[0]); at != std::string_view::npos) return int(at);
  if (size_t at = kRgba.find(suffix[0]); at != std::string_view::npos) return int(at);
  return -1;
}

/// Warns once per message text, so that a broken clip does not flood the log every frame.
void WarnOnce(const std::string& message) {
  // Both statics are shared by all mixers and event senders in the process, hence the lock. The
  // whole text is the key, so the same fault in another clip or on another path still gets its own
  // warning.
  static std::mutex mutex;
  static std::set<std::string> seen;
  std::lock_guard lock(mutex);
  if (seen.insert(message).second) LogWarning("{}", message);
}

/// How a member is read and written: a property, a pair of accessor methods, or a field, looked
/// for in that order from the class up.
struct MemberAccess {
  // One route is filled in: the property, the getter with its setter, or the field. `owner` is the
  // class where it was found, which the access code needs to adjust the object pointer. A null
  // `type` means nothing was found.
  const ClassInfo* owner = nullptr;
  const PropertyInfo* property = nullptr;
  const MethodInfo* getter = nullptr;
  const MethodInfo* setter = nullptr;
  const FieldInfo* field = nullptr;
  const TypeDesc* type = nullptr;
};

// Picks the first instance overload with that many parameters, without looking at their types;
// `FindMember` compares those itself.
const MethodInfo* Accessor(const ClassInfo& info, const std::string& name, size_t params) {
  for (const MethodInfo& method : info.FindMethods(name)) {
    if (!method.IsStatic() && method.params.size() == params) return &method;
  }
  return nullptr;
}

// Fields wait for a second walk, so a property or accessor pair on a base class wins over a field
// of the same name on a derived one. The name is joined as it stands: "Alpha" looks for "GetAlpha"
// and "SetAlpha".
MemberAccess FindMember(const ClassInfo& info, std::string_view name) {
  MemberAccess access;
  const std::string getName = "Get" + std::string(name);
  const std::string setName = "Set" + std::string(name);
  for (const ClassInfo* at = &info; at; at = at->base) {
    // Both directions are required, because the rest value is read through `get` and the mix is
    // written through `set`. A property lacking one is passed over and the search goes on.
    if (const PropertyInfo* found = at->FindProperty(name); found && found->get && found->set) {
      access.owner = at;
      access.property = found;
      access.type = found->type;
      return access;
    }
    const MethodInfo* getter = Accessor(*at, getName, 0);
    const MethodInfo* setter = getter ? Accessor(*at, setName, 1) : nullptr;
    // The value that the getter puts in a buffer is handed to the setter from that same buffer, so
    // the two types must agree. Comparing `classInfo` tells two struct types apart that share the
    // kind.
    if (getter && setter && getter->result &&
        getter->result->kind == setter->params[0].type->kind &&
        getter->result->classInfo == setter->params[0].type->classInfo) {
      access.owner = at;
      access.getter = getter;
      access.setter = setter;
      access.type = getter->result;
      return access;
    }
  }
  for (const ClassInfo* at = &info; at; at = at->base) {
    if (const FieldInfo* found = at->FindField(name); found && !found->IsStatic()) {
      access.owner = at;
      access.field = found;
      access.type = found->type;
      return access;
    }
  }
  return access;
}

/// Floats in a value of this type: 1 for scalars, the float fields of small value structs
/// (vectors, colours), 0 when it cannot be animated.
int FloatWidth(const TypeDesc& type) {
  // A single field that is not a float rules out the whole struct, since the read and write code
  // treats its fields as plain floats.
  switch (type.kind) {
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Float:
    case ValueKind::Double:
      return 1;
    case ValueKind::Struct: {
      if (!type.classInfo) return 0;
      int width = 0;
      for (const FieldInfo& field : type.classInfo->fields) {
        if (field.type->kind != ValueKind::Float) return 0;
        ++width;
      }
      // A target stores four floats, so wider structs are refused. A struct without fields also
      // ends at 0.
      return width <= 4 ? width : 0;
    }
    default:
      return 0;
  }
}

// Fills as many floats as `FloatWidth` reports and leaves the remainder of `out` alone, which is
// why `ReadRest` zeroes the array beforehand.
void ReadScalar(const TypeDesc& type, const void* at, float* out) {
  switch (type.kind) {
    case ValueKind::Bool:
      out[0] = *static_cast<const bool*>(at) ? 1.0f : 0.0f;
      return;
    case ValueKind::Int32:
      out[0] = float(*static_cast<const int32_t*>(at));
      return;
    case ValueKind::Float:
      out[0] = *static_cast<const float*>(at);
      return;
    case ValueKind::Double:
      out[0] = float(*static_cast<const double*>(at));
      return;
    case ValueKind::Struct: {
      int i = 0;
      // Field order defines the channels: the first field is channel 0. `WriteScalar` walks the
      // same list, so a value goes back to where it came from.
      for (const FieldInfo& field : type.classInfo->fields)
        out[i++] = *static_cast<const float*>(field.At(at));
      return;
    }
    default:
      return;
  }
}

// The reverse of `ReadScalar`. Blended values can fall between the states of a bool or an integer,
// so those two are rounded: 0.6 writes true, and 0.5 writes false.
void WriteScalar(const TypeDesc& type, void* at, const float* in) {
  switch (type.kind) {
    case ValueKind::Bool:
      *static_cast<bool*>(at) = in[0] > 0.5f;
      return;
    // `lround` takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3; a plain cast
    // would drop the fraction.
    case ValueKind::Int32:
      *static_cast<int32_t*>(at) = int32_t(std::lround(in[0]));
      return;
    case ValueKind::Float:
      *static_cast<float*>(at) = in[0];
      return;
    case ValueKind::Double:
      *static_cast<double*>(at) = in[0];
      return;
    case ValueKind::Struct: {
      int i = 0;
      for (const FieldInfo& field : type.classInfo->fields)
        *static_cast<float*>(field.At(at)) = in[i++];
      return;
    }
    default:
      return;
  }
}

/// Storage for one property value of up to a small struct.
struct alignas(std::max_align_t) ValueBuffer {
  // `Bind` refuses members whose type is larger than this, so a getter's result fits.
  unsigned char bytes[64];
};

const TypeDesc& MemberType(const PoseTarget& target) {
  if (target.field) return *target.field->type;
  if (target.property) return *target.property->type;
  return *target.getter->result;
}

/// Reads the whole member into `buffer` through its getter.
void GetInto(const PoseTarget& target, void* self, void* buffer) {
  if (target.property) {
    target.property->get(self, nullptr, buffer);
  } else {
    target.getter->invoke(self, nullptr, buffer);
  }
}

// The component must be alive and of a class that has `owner` in its chain. A field is read in
// place; otherwise the getter fills a temporary that is destroyed after its floats are copied out.
void MemberRead(const PoseTarget& target, Component& component, float* out) {
  void* self = target.owner->FromObject(&component);
  if (target.field) {
    ReadScalar(*target.field->type, target.field->At(self), out);
    return;
  }
  const TypeDesc& type = MemberType(target);
  ValueBuffer buffer;
  GetInto(target, self, buffer.bytes);
  ReadScalar(type, buffer.bytes, out);
  if (type.ops && type.ops->destroy) type.ops->destroy(buffer.bytes);
}

void MemberWrite(const PoseTarget& target, Component& component, const float* in) {
  void* self = target.owner->FromObject(&component);
  if (target.field) {
    WriteScalar(*target.field->type, target.field->At(self), in);
    return;
  }
  // Through the setter, so that the component sees the change (a graphic marks its mesh).
  const TypeDesc& type = MemberType(target);
  // The current value is fetched first, so that the buffer holds a complete object before its
  // floats are overwritten and its address is passed to the setter.
  ValueBuffer buffer;
  GetInto(target, self, buffer.bytes);
  WriteScalar(type, buffer.bytes, in);
  void* args[1] = {buffer.bytes};
  alignas(std::max_align_t) unsigned char ignored[16];
  if (target.property) {
    target.property->set(self, args, nullptr);
  } else {
    target.setter->invoke(self, args, ignored);
  }
  // The buffer is raw bytes with no destructor of its own, so the value placed in it has to be
  // ended by hand.
  if (type.ops && type.ops->destroy) type.ops->destroy(buffer.bytes);
}

bool UnderMask(const std::string& path, const std::vector<std::string>& mask) {
  for (const std::string& entry : mask) {
    if (path.size() < entry.size() || path.compare(0, entry.size(), entry) != 0) continue;
    // The match must end at a path separator: the entry "Spine" covers "Spine" and "Spine/Arm" but
    // not "Spine2". An empty entry covers the whole tree.
    if (path.size() == entry.size() || entry.empty() || path[entry.size()] == '/') return true;
  }
  return false;
}

Quaternion ToQuaternion(const std::array<float, 4>& v) { return {v[0], v[1], v[2], v[3]}; }

}  // namespace

// Setting the same root again keeps the bindings and the rest values. Another root drops them,
// since the targets point at objects of the old tree.
void PoseMixer::SetRoot(SceneObject* root) {
  if (root == _root.Get()) return;
  _root = Weak<SceneObject>(root);
  Reset();
}

void PoseMixer::Reset() {
  // Both go together: bindings hold indexes into `_targets`, which would point at nothing, or at
  // the wrong value, if the list alone were emptied.
  _targets.clear();
  _bindings.clear();
}

// Finds or appends the target for one value, so curves for "localPosition.x" and "localPosition.y"
// on one object get the same index. An index is returned because a later append may move the
// elements. Targets are not removed singly, so an index holds until `Reset`.
int PoseMixer::TargetFor(TargetKind kind, SceneObject& object, Component* component,
                         const std::string& name, int width, const std::string& path) {
  for (size_t i = 0; i < _targets.size(); ++i) {
    const PoseTarget& target = _targets[i];
    if (target.kind == kind && target.object.Get() == &object &&
        target.component.Get() == component && target.name == name) {
      return int(i);
    }
  }
  PoseTarget target;
  target.kind = kind;
  target.object = Weak<SceneObject>(&object);
  target.component = Weak<Component>(component);
  target.name = name;
  target.width = width;
  target.path = path;
  _targets.push_back(std::move(target));
  return int(_targets.size() - 1);
}

ClipBinding& PoseMixer::Bind(const AnimationClip& clip) {
  ClipBinding& binding = _bindings[&clip];
  // A cached binding is reused until the clip's version changes; then it is rebuilt from the
  // curves. The returned reference lives in the map and ends with `Reset`.
  if (binding.clip == &clip && binding.version == clip.Version()) return binding;
  binding = {};
  binding.clip = &clip;
  binding.version = clip.Version();
  SceneObject* root = _root.Get();
  // The empty binding stays cached, but giving the mixer a root goes through `Reset`, so the clip
  // is bound afresh then.
  if (!root) return binding;
  const auto& curves = clip.GetCurves();
  // Targets from this index on are new in this call and need their rest values read. Reading an
  // older one again would take an already animated value for its rest.
  const int known = int(_targets.size());
  for (size_t c = 0; c < curves.size(); ++c) {
    const CurveBinding& curve = curves[c];
    Transform* transform = root->GetTransform();
    // An empty path means the root itself.
    if (!curve.path.empty()) transform = transform->Find(curve.path);
    if (!transform) {
      WarnOnce(fmt::format("clip {}: no object \"{}\" below {}", clip.GetName(), curve.path,
                           root->GetName()));
      continue;
    }
    SceneObject& object = *transform->GetSceneObject();
    std::string_view property = curve.property;
    int target = -1;
    int channel = 0;
    for (const ChannelName& known : kTransformChannels) {
      // The name must be the prefix, a dot and one letter: "localPosition.x" has 13 + 2
      // characters. The routes below are tried in turn while `target` is still negative.
      if (property.size() == known.prefix.size() + 2 && property.starts_with(known.prefix) &&
          property[known.prefix.size()] == '.') {
        channel = ChannelIndex(property.substr(known.prefix.size() + 1));
        if (channel >= 0 && channel < known.width) {
          target = TargetFor(known.kind, object, transform, {}, known.width, curve.path);
        }
        break;
      }
    }
    if (target < 0 && property == "active") {
      target = TargetFor(TargetKind::Active, object, nullptr, {}, 1, curve.path);
    }
    // "material.tint.g" gives the name "tint", channel 1 and width 4; "material.gloss" has no
    // second dot and gives a single float in channel 0. An unknown letter leaves the channel at
    // -1, which blocks this route.
    if (target < 0 && property.starts_with("material.")) {
      std::string_view rest = property.substr(9);
      size_t dot = rest.find('.');
      int width = 1;
      if (dot != std::string_view::npos) {
        channel = ChannelIndex(rest.substr(dot + 1));
        rest = rest.substr(0, dot);
        width = 4;
      }
      auto* renderer = object.GetComponent<Renderer>();
      if (renderer && channel >= 0 && !rest.empty()) {
        target =
            TargetFor(TargetKind::Material, object, renderer, std::string(rest), width, curve.path);
      }
    }
    if (target < 0 && !curve.type.empty()) {
      const ClassInfo* type = FindClass(curve.type);
      Component* component = type ? object.GetComponent(ComponentType::OfClass(*type)) : nullptr;
      std::string_view member = property;
      // The material route may have left -1 here, so the channel starts over.
      channel = 0;
      int wanted = -1;
      if (size_t dot = member.find('.'); dot != std::string_view::npos) {
        wanted = ChannelIndex(member.substr(dot + 1));
        member = member.substr(0, dot);
      }
      MemberAccess access;
      if (component) access = FindMember(*ClassOf(component), member);
      int width =
          access.type && access.type->size <= sizeof(ValueBuffer) ? FloatWidth(*access.type) : 0;
      // A bare name needs a member of one float, while a named channel must lie within the width:
      // ".z" is index 2 and is refused for a struct of two floats.
      if (width > 0 && (wanted < 0 ? width == 1 : wanted < width)) {
        channel = std::max(wanted, 0);
        target = TargetFor(TargetKind::Member, object, component, std::string(member), width,
                           curve.path);
        // The reference is taken after `TargetFor`, which may have moved the list. The access
        // route has to be in place before `ReadRest` below, which skips a member without an
        // `owner`.
        PoseTarget& made = _targets[target];
        made.owner = access.owner;
        made.property = access.property;
        made.getter = access.getter;
        made.setter = access.setter;
        made.field = access.field;
      }
    }
    if (target < 0) {
      WarnOnce(fmt::format("clip {}: \"{}\" of {} \"{}\" cannot be animated", clip.GetName(),
                           curve.property, curve.type.empty() ? "object" : curve.type, curve.path));
      continue;
    }
    // Curves of one value share an entry, so that `Add` samples its channels together and counts
    // the clip's weight once.
    auto entry = std::find_if(binding.targets.begin(), binding.targets.end(),
                              [&](const ClipBinding::Target& t) { return t.target == target; });
    if (entry == binding.targets.end()) {
      binding.targets.push_back({target});
      entry = binding.targets.end() - 1;
    }
    // When two curves name the same channel, the later one in the clip replaces the earlier.
    entry->curves[size_t(channel)] = int(c);
    // A target that another clip drives already keeps its rest values and this frame's mix.
    if (target >= known) ReadRest(_targets[target]);
  }
  return binding;
}

// Captures the value found on the object as the pose that unkeyed channels, additive layers and
// `Begin` refer to. If the object is gone, it stays zero.
void PoseMixer::ReadRest(PoseTarget& target) {
  target.rest = {};
  target.value = {};
  SceneObject* object = target.object.Get();
  if (!object) return;
  Transform* transform = object->GetTransform();
  switch (target.kind) {
    case TargetKind::Position: {
      Vector3 p = transform->GetLocalPosition();
      target.rest = {p.x, p.y, p.z, 0.0f};
      break;
    }
    case TargetKind::Rotation: {
      Quaternion q = transform->GetLocalRotation();
      target.rest = {q.x, q.y, q.z, q.w};
      break;
    }
    case TargetKind::Euler: {
      Vector3 e = transform->GetLocalEulerAngles();
      target.rest = {e.x, e.y, e.z, 0.0f};
      break;
    }
    case TargetKind::Scale: {
      Vector3 s = transform->GetLocalScale();
      target.rest = {s.x, s.y, s.z, 0.0f};
      break;
    }
    case TargetKind::Active:
      target.rest[0] = object->GetActiveSelf() ? 1.0f : 0.0f;
      break;
    case TargetKind::Material: {
      auto* renderer = Cast<Renderer>(target.component.Get());
      Material* material = renderer ? renderer->GetSharedMaterial() : nullptr;
      // The renderer's property block takes precedence over the shared material, and 0 stands in
      // when there is neither. `Write` puts the mix in the block too, so the shared material is
      // not changed.
      MaterialPropertyBlock block;
      if (renderer) renderer->GetPropertyBlock(block);
      bool inBlock = block.HasProperty(target.name);
      if (target.width == 1) {
        target.rest[0] = inBlock ? block.GetFloat(target.name)
                                 : (material ? material->GetFloat(target.name) : 0.0f);
      } else {
        Vector4 v = inBlock ? block.GetVector(target.name)
                            : (material ? material->GetVector(target.name) : Vector4());
        target.rest = {v.x, v.y, v.z, v.w};
      }
      break;
    }
    case TargetKind::Member: {
      Component* component = target.component.Get();
      if (component && target.owner) MemberRead(target, *component, target.rest.data());
      break;
    }
  }
  // A target made inside `Add` has missed this frame's `Begin`, so its starting value is set here.
  target.value = target.rest;
}

// Mixing starts from the rest value rather than last frame's result; otherwise additive layers
// would pile up from frame to frame.
void PoseMixer::Begin() {
  for (PoseTarget& target : _targets) {
    target.touched = false;
    target.value = target.rest;
  }
}

// Clears the sums of the layer before and keeps `value`, which holds what the lower layers have
// produced.
void PoseMixer::BeginLayer() {
  for (PoseTarget& target : _targets) {
    target.touchedInLayer = false;
    target.layerSum = {};
    target.layerWeight = 0.0f;
  }
}

// Adds weighted samples to the sums of the current layer; `EndLayer` divides them later, so the
// weights need not add up to 1.
void PoseMixer::Add(const AnimationClip& clip, float clipTime, float weight,
                    const std::vector<std::string>* mask) {
  if (weight <= 0.0f) return;
  ClipBinding& binding = Bind(clip);
  const auto& curves = clip.GetCurves();
  // An empty mask counts as no mask and lets the clip reach all its targets.
  bool masked = mask && !mask->empty();
  // Channels a clip leaves unkeyed count with their rest value, so that a clip that turns only
  // one axis still blends a whole rotation.
  for (const ClipBinding::Target& driven : binding.targets) {
    // `Bind` has already run, so `_targets` does not grow while this reference is held.
    PoseTarget& target = _targets[size_t(driven.target)];
    if (masked && !UnderMask(target.path, *mask)) continue;
    std::array<float, 4> sample = target.rest;
    for (size_t channel = 0; channel < 4; ++channel) {
      int curve = driven.curves[channel];
      if (curve >= 0) sample[channel] = curves[size_t(curve)].curve.Evaluate(clipTime);
    }
    // The first clip in the layer sets the side. Without the flip, q and -q at equal weight would
    // cancel to zero and leave no rotation to normalize.
    if (target.kind == TargetKind::Rotation && target.touchedInLayer) {
      // Quaternions q and -q are the same turn: sum them on one side.
      float dot = 0.0f;
      for (int i = 0; i < 4; ++i)
        dot += sample[i] * target.layerSum[i];
      if (dot < 0.0f) {
        for (float& v : sample)
          v = -v;
      }
    }
    for (int i = 0; i < target.width; ++i)
      target.layerSum[i] += sample[i] * weight;
    // Weight is counted per target, since clips in one layer may drive different values.
    target.layerWeight += weight;
    target.touchedInLayer = true;
  }
}

void PoseMixer::EndLayer(float weight, bool additive) {
  for (PoseTarget& target : _targets) {
    if (!target.touchedInLayer || target.layerWeight <= 0.0f) continue;
    // With clip weights adding to 0.5 and a layer weight of 0.8 the blend is 0.4, so half-faded
    // clips let the lower layers show through. Sums above 1 count as 1 here, while the mean below
    // still divides by the full sum.
    float blend = std::clamp(weight * std::min(target.layerWeight, 1.0f), 0.0f, 1.0f);
    std::array<float, 4> layer{};
    for (int i = 0; i < target.width; ++i)
      layer[i] = target.layerSum[i] / target.layerWeight;
    if (target.kind == TargetKind::Rotation) {
      // A weighted mean of unit quaternions is in general shorter than one, so it is brought back
      // to unit length before use.
      Quaternion mixed = Quaternion::Normalize(ToQuaternion(layer));
      Quaternion below = ToQuaternion(target.value);
      Quaternion result;
      if (additive) {
        // The turn from rest to the layer's pose is scaled by `blend`, starting from no turn, and
        // applied after `below` in local space. A layer that equals the rest pose thus changes
        // nothing.
        Quaternion delta = Quaternion::Inverse(ToQuaternion(target.rest)) * mixed;
        result = below * Quaternion::SlerpUnclamped(Quaternion::Identity(), delta, blend);
      } else {
        result = Quaternion::Slerp(below, mixed, blend);
      }
      target.value = {result.x, result.y, result.z, result.w};
    } else {
      for (int i = 0; i < target.width; ++i) {
        // With rest 1, a value of 3 from below, a layer mean of 2 and blend 0.5, an additive layer
        // gives 3 + 0.5 = 3.5 and an overriding one 3 - 0.5 = 2.5.
        float delta = additive ? (layer[i] - target.rest[i]) : (layer[i] - target.value[i]);
        target.value[i] += delta * blend;
      }
    }
    target.touched = true;
  }
}

// Targets that no clip reached this frame are skipped, so values set by other code stay as they
// are.
void PoseMixer::Commit() {
  for (PoseTarget& target : _targets) {
    if (target.touched) Write(target);
  }
}

void PoseMixer::Write(PoseTarget& target) {
  SceneObject* object = target.object.Get();
  if (!object) return;
  Transform* transform = object->GetTransform();
  const auto& v = target.value;
  switch (target.kind) {
    case TargetKind::Position:
      transform->SetLocalPosition({v[0], v[1], v[2]});
      return;
    case TargetKind::Rotation:
      transform->SetLocalRotation(Quaternion::Normalize(ToQuaternion(v)));
      return;
    case TargetKind::Euler:
      transform->SetLocalEulerAngles({v[0], v[1], v[2]});
      return;
    case TargetKind::Scale:
      transform->SetLocalScale({v[0], v[1], v[2]});
      return;
    case TargetKind::Active:
      // Sets the flag just when it changes, so a clip that holds it steady does not call
      // `SetActive` each frame.
      if (object->GetActiveSelf() != (v[0] > 0.5f)) object->SetActive(v[0] > 0.5f);
      return;
    case TargetKind::Material: {
      auto* renderer = Cast<Renderer>(target.component.Get());
      if (!renderer) return;
      MaterialPropertyBlock block;
      // The current block is fetched first and one entry replaced, so values that other code or
      // other targets put there go back with it.
      renderer->GetPropertyBlock(block);
      if (target.width == 1) {
        block.SetFloat(target.name, v[0]);
      } else {
        block.SetVector(target.name, Vector4(v[0], v[1], v[2], v[3]));
      }
      renderer->SetPropertyBlock(&block);
      return;
    }
    case TargetKind::Member: {
      Component* component = target.component.Get();
      if (component && target.owner) MemberWrite(target, *component, v.data());
      return;
    }
  }
}

void SendAnimationEvent(SceneObject& object, const AnimationEvent& event) {
  if (!object.IsAlive() || event.functionName.empty()) return;
  // A receiver may drop the last other reference to the object; this one keeps it in memory until
  // the loop and the warning are done.
  Ref<SceneObject> keep(&object);
  bool received = false;
  for (Component* component : object.GetAllComponents()) {
    // A method called earlier in this loop may have destroyed a later component.
    if (!component->IsAlive()) continue;
    const ClassInfo* info = ClassOf(component);
    if (!info) continue;
    for (const MethodInfo& overload : info->FindMethodsInChain(event.functionName)) {
      // The first overload that fits is called and ends the search for this component; static ones
      // and those with two or more parameters are passed over.
      if (overload.IsStatic() || overload.params.size() > 1) continue;
      // Fresh copies for each overload, so a receiver that changes its argument does not affect
      // the next one. `view` refers to `text`, which has to outlive the call.
      AnimationEvent copy = event;
      std::string text = event.stringParameter;
      std::string_view view = text;
      float number = event.floatParameter;
      double wide = event.floatParameter;
      int32_t integer = event.intParameter;
      void* arguments[1] = {nullptr};
      if (overload.params.size() == 1) {
        const TypeDesc& type = *overload.params[0].type;
        switch (type.kind) {
          case ValueKind::String:
            arguments[0] = &text;
            break;
          case ValueKind::StringView:
            arguments[0] = &view;
            break;
          case ValueKind::Float:
            arguments[0] = &number;
            break;
          case ValueKind::Double:
            arguments[0] = &wide;
            break;
          case ValueKind::Int32:
            arguments[0] = &integer;
            break;
          case ValueKind::Struct:
            // Inside the switch, `continue` moves on to the next overload, so a struct other than
            // the event itself is not a match.
            if (type.classInfo != &ClassOf<AnimationEvent>()) continue;
            arguments[0] = &copy;
            break;
          default:
            continue;
        }
      }
      InvokeForEffect(overload, *info, component, arguments);
      received = true;
      break;
    }
  }
  if (!received) {
    WarnOnce(fmt::format("'{}' has no receiver for the animation event {}", object.GetName(),
                         event.functionName));
  }
}

void FireEvents(SceneObject& object, const AnimationClip& clip, float from, float to, bool looping,
                bool includeStart) {
  // Works on a copy, which can be sorted without touching the clip and stays intact if a receiver
  // changes the clip's events.
  std::vector<AnimationEvent> events = clip.GetEvents();
  if (events.empty() || to < from) return;
  // The stable sort keeps events with equal times in the clip's order.
  std::stable_sort(
      events.begin(), events.end(),
      [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  float length = clip.GetLength();
  // The window leaves out its start and includes its end, so an event exactly on the border of two
  // consecutive steps fires in the first and not again in the second.
  auto fireWindow = [&](float start, float end, bool withStart) {
    for (const AnimationEvent& event : events) {
      bool after = withStart ? event.time >= start : event.time > start;
      if (after && event.time <= end) SendAnimationEvent(object, event);
    }
  };
  // Without looping the time stops at the clip's length: a step from 1.5 to 3 in a clip of length
  // 2 covers 1.5 to 2, and later steps fire nothing.
  if (!looping || length <= 0.0f) {
    fireWindow(from, std::min(to, std::max(length, 0.0f)), includeStart);
    return;
  }
  double cycle = std::floor(double(from) / length);
  double lastCycle = std::floor(double(to) / length);
  // A step that ends exactly on a loop's end belongs to that loop.
  if (lastCycle > cycle && double(to) == lastCycle * length) lastCycle -= 1;
  // Very long steps fire each event at most a few times rather than once per loop skipped.
  constexpr int kMaxLoopsPerStep = 4;
  // With length 1, a step from 0.5 to 10.5 starts at loop 6 instead of 0 and fires loops 6 to 10.
  // The start then comes out negative, -5.5, so loop 6 is covered whole.
  if (lastCycle - cycle > kMaxLoopsPerStep) cycle = lastCycle - kMaxLoopsPerStep;
  // With length 2, a step from 1.5 to 4.5 gives three windows: 1.5 to 2, then 0 to 2, then 0 to
  // 0.5. The later loops include their start, so an event at time 0 is not lost at the wrap.
  for (double k = cycle; k <= lastCycle; k += 1) {
    float start = k == cycle ? float(from - k * length) : 0.0f;
    float end = k == lastCycle ? float(to - k * length) : length;
    // A loop begun exactly where the last step stopped has not fired its start yet.
    bool withStart = k != cycle || includeStart || (k > 0 && double(from) == k * length);
    fireWindow(start, end, withStart);
    // A receiver may have destroyed the object, in which case the remaining loops are dropped.
    if (!object.IsAlive()) return;
  }
}

}  // namespace velk::detail
