// What one shooting effect is made from: its template, the character bind point it attaches to, its
// lifetime, whether it is single per owner, and its fade-out time. A serialisable record: the row
// type of the effect columns of configuration assets, also built by skills in code and from the
// scripts' effect rows.
#pragma once

#include <string>
#include <utility>

#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

struct VELK_REFLECT EffectInfo {
  EffectInfo() = default;
  EffectInfo(std::string prefabPath, std::string bindPointName, float lifeTime, bool isSingle)
      : prefabPath(std::move(prefabPath)),
        bindPointName(std::move(bindPointName)),
        lifeTime(lifeTime),
        isSingle(isSingle) {}

  /// A template and a lifetime other than 0: worth creating.
  bool IsNotNull() const { return !prefabPath.empty() && lifeTime != 0.0f; }

  /// The authoring tool's folding flag; no meaning at run time.
  bool foldout = false;
  /// The view's template; empty for an effect without a view.
  std::string prefabPath;
  /// The character bind point the effect attaches to; empty for none.
  std::string bindPointName;
  /// Above 0: ends after this much effect time; below 0: endless; 0: an empty record.
  float lifeTime = 0.0f;
  /// At most one live effect of the template per owner and bind point (with a bind point only).
  bool isSingle = false;
  /// The fade-out time after `Dissipation`; above 0, a reused entity loops its particles again.
  float dissipationTime = 0.0f;
};

}  // namespace Velk::ShootingGame
