// The counted slot handles of the effect records and the arrays that hand them out. Hubs and the
// effects attached to them share one hub record, each holding one count, so a record outlives the
// hub that gave it back while effects still read it. A hub record's handle tells its listeners when
// the array's growth moved it to another slot.
#pragma once

#include "battle/effects/parallel/effect_records.h"
#include "core/containers/data_ptr_array.h"
#include "engine/base/delegate.h"

namespace Parallal {

/// The handle of one effect record.
class EffectDataPtr : public com::VELK::FastGeneric::DataPtr {
 public:
  AffectData* dataptr() const { return static_cast<AffectData*>(rawPtr); }
};

/// The handle of one hub record; `onIndexChange` fires when its slot changes.
class HubDataPtr : public com::VELK::FastGeneric::DataPtr {
 public:
  using IndexHandler = velk::Delegate<void(HubDataPtr*)>;

  HubData* dataptr() const { return static_cast<HubData*>(rawPtr); }

  int16_t index() const override { return _index; }
  /// A different slot is stored and announced to every handler.
  void index(int16_t value) override;
  /// A null handler is ignored.
  void RegHandle(const IndexHandler& handle);
  void UnregHandle(const IndexHandler& handle);

 private:
  velk::MulticastDelegate<void(HubDataPtr*)> onIndexChange;
};

class EffectDataPtrArray : public com::VELK::FastGeneric::DataPtrArray<AffectData> {
 public:
  using DataPtrArray::DataPtrArray;

 protected:
  void ResetPtr(com::VELK::FastGeneric::DataPtr& handle) override;
  velk::Ref<com::VELK::FastGeneric::DataPtr> MakePtrObj() override;
};

class HubDataPtrArray : public com::VELK::FastGeneric::DataPtrArray<HubData> {
 public:
  using DataPtrArray::DataPtrArray;

 protected:
  void ResetPtr(com::VELK::FastGeneric::DataPtr& handle) override;
  velk::Ref<com::VELK::FastGeneric::DataPtr> MakePtrObj() override;
};

}  // namespace Parallal
