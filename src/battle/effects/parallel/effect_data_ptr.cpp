/*
 * Binds record handles to their arrays: each array creates its own handle type and points a handle
 * at the element its index names. A hub handle also passes slot changes on to its listeners.
 */
#include "battle/effects/parallel/effect_data_ptr.h"

namespace Parallal {

void HubDataPtr::index(int16_t value) {
  if (value == _index) return;
  // Stored before the handlers run, so they read the new slot from the handle.
  _index = value;
  if (!onIndexChange.Empty()) onIndexChange(this);
}

void HubDataPtr::RegHandle(const IndexHandler& handle) {
  if (handle.Body()) onIndexChange.Add(handle);
}

void HubDataPtr::UnregHandle(const IndexHandler& handle) {
  if (handle.Body()) onIndexChange.Remove(handle);
}

void EffectDataPtrArray::ResetPtr(com::VELK::FastGeneric::DataPtr& handle) {
  // The address follows from the index, so the index must be current before this call.
  handle.SetDataPtr(&GetDataArray()[size_t(handle.index())]);
}

velk::Ref<com::VELK::FastGeneric::DataPtr> EffectDataPtrArray::MakePtrObj() {
  return velk::MakeRef<EffectDataPtr>();
}

void HubDataPtrArray::ResetPtr(com::VELK::FastGeneric::DataPtr& handle) {
  handle.SetDataPtr(&GetDataArray()[size_t(handle.index())]);
}

velk::Ref<com::VELK::FastGeneric::DataPtr> HubDataPtrArray::MakePtrObj() {
  return velk::MakeRef<HubDataPtr>();
}

}  // namespace Parallal
