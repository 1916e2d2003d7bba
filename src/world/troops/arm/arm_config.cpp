/*
 * Supplies formation layouts by format and tracks changes to an actor's death index, scale and
 * position. ArmActor::Update compares the public values with the copies kept from the last change
 * and raises callbacks for differences; SetInit sets both sides alike so that the first Update
 * reports no false change.
 */
#include "world/troops/arm/arm_config.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"

namespace {

constexpr int kDefaultGroupCount = 5;
constexpr float kScaleTolerance = 0.01f;
constexpr float kMoveSqrTolerance = 9.9999994e-11f;

}  // namespace

const std::vector<PositionNewParam>* FormationNewData::GetPosList(Format format) const {
  switch (format) {
    case Format::Lodest:
      return &PositionLodest;
    case Format::Lod:
      return &PositionLod;
    case Format::Normal:
      return &PositionParams;
    case Format::Simple:
      return &SimpeFormat;
    default:
      return nullptr;
  }
}

std::vector<velk::Ref<FormationGroupData>>& FormationNewConfig::GetFormationGroupDatas() {
  if (_formationGroupData.empty()) {
    // The ID doubles as the point count: group 3 gets three zero points. A list that already has
    // groups is left untouched.
    for (int id = 1; id <= kDefaultGroupCount; ++id) {
      auto group = velk::MakeRef<FormationGroupData>();
      group->ID = id;
      group->pointList.assign(size_t(id), velk::Vector2::Zero());
      _formationGroupData.push_back(std::move(group));
    }
  }
  return _formationGroupData;
}

void FormationData::SortDeath() {
  auto byDeath = [](const PositionParam& a, const PositionParam& b) {
    return a.DeathId < b.DeathId;
  };
  // The stable sort keeps entries with equal DeathId in their existing order.
  std::stable_sort(PositionParams.begin(), PositionParams.end(), byDeath);
  std::stable_sort(PositionLod.begin(), PositionLod.end(), byDeath);
  std::stable_sort(PositionLodest.begin(), PositionLodest.end(), byDeath);
}

std::vector<PositionParam>& FormationData::GetPointsByType(Format format) {
  if (format == Format::Lod) return PositionLod;
  if (format == Format::Lodest) return PositionLodest;
  // Simple also lands here, whereas GetPosList has a separate list for it.
  return PositionParams;
}

void ArmActor::SetInit(int32_t death, float initScale) {
  if (auto* transform = GetTransform()) {
    _lastPosition = transform->GetPosition();
    transform->SetLocalScale(velk::Vector3::One() * initScale);
  }
  deathIndex = death;
  DeathIndex = death;
  scale = initScale;
  Scale = initScale;
}

void ArmActor::SetOtherData(const PositionData& data) {
  ExchangeId = data.RoleId;
  ExchangeTypeId = data.TypeId;
  ExchangeDeathIndex = data.DeathId;
  ExchangeScale = data.Scale;
}

void ArmActor::Update() {
  auto* transform = GetTransform();
  if (!transform) return;
  const velk::Vector3 position = transform->GetPosition();
  // Lengths are compared squared, so the threshold is a move of about 0.00001 units. _lastPosition
  // changes only on a report, so slower drift adds up until it is noticed.
  if ((position - _lastPosition).SqrMagnitude() >= kMoveSqrTolerance) {
    _lastPosition = position;
    if (OnTransformChanged) OnTransformChanged();
  }
  if (DeathIndex != deathIndex) {
    deathIndex = DeathIndex;
    if (OnDeathIndexChanged) OnDeathIndexChanged();
  }
  // Small steps add up as well: from 1.0, a Scale of 1.006 is held back, and 1.012 is then
  // applied.
  if (std::fabs(Scale - scale) > kScaleTolerance) {
    transform->SetLocalScale(velk::Vector3::One() * Scale);
    scale = Scale;
    if (OnDeathIndexChanged) OnDeathIndexChanged();
  }
}
