// The behaviour records of the detail-band change actions: what one decoration kind does in one
// band (scale, show or hide, or swap its model). They are data, stored with the decoration
// catalogue and owned by the kind that lists them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

/// The kinds of behaviour; their values are stored in the catalogue's behaviour index list.
enum class VELK_REFLECT LodChangeBehaviourEnum : int32_t {
  NONE = 0,
  SCALE = 1,
  REPLACE = 2,
  VISIBLE = 3,
};

/// A behaviour of no kind of its own, and the base of the others.
class VELK_REFLECT LodChangeBehaviour : public velk::Object {
 public:
  /// The record's kind, read by scripts as `LCBEnum`.
  VELK_PROPERTY virtual LodChangeBehaviourEnum GetLCBEnum() const {
    return LodChangeBehaviourEnum::NONE;
  }

  /// The band the record belongs to.
  VELK_FIELD int32_t LodId = 0;
};

/// Scales the decoration between two factors across the band.
class VELK_REFLECT LodChangeScale : public LodChangeBehaviour {
 public:
  VELK_PROPERTY LodChangeBehaviourEnum GetLCBEnum() const override {
    return LodChangeBehaviourEnum::SCALE;
  }

  VELK_FIELD float Min = 1.0f;
  VELK_FIELD float Max = 1.0f;
};

/// Swaps the decoration's model for the one of another kind.
class VELK_REFLECT LodChangeReplace : public LodChangeBehaviour {
 public:
  VELK_PROPERTY LodChangeBehaviourEnum GetLCBEnum() const override {
    return LodChangeBehaviourEnum::REPLACE;
  }

  /// The kind name of the decoration whose model replaces this one (for actor kinds, a free name).
  VELK_FIELD std::string ActorName;
};

/// Shows or hides the decoration in the band.
class VELK_REFLECT LodChangeVisible : public LodChangeBehaviour {
 public:
  VELK_PROPERTY LodChangeBehaviourEnum GetLCBEnum() const override {
    return LodChangeBehaviourEnum::VISIBLE;
  }

  VELK_FIELD bool IsVisible = false;
};

/// Makes empty behaviour records by kind, for content tools and scripts that build catalogues.
class VELK_REFLECT LodChangeFactory {
 public:
  /// A record of the kind (SCALE, REPLACE, VISIBLE); a plain record of kind NONE for any other.
  static velk::Ref<LodChangeBehaviour> CreateLodChange(LodChangeBehaviourEnum kind);
};
