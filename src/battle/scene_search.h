// Finding the nodes that battle content names: effect bind points and the nodes that model skill
// actions work on. Main thread only.
#pragma once

#include <string_view>

namespace velk {
class Transform;
}  // namespace velk

namespace battle {

/// `root` itself when its name without "(Clone)" equals `name`, else the first such node breadth
/// first among its descendants, inactive ones included; null when there is none or no root.
velk::Transform* FindChild(std::string_view name, velk::Transform* root);

}  // namespace battle
