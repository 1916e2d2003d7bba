// Spreads costly per-object work over frames: callers queue callbacks under a category and an
// object id, and every frame the module runs a limited number of them per category, oldest first
// per object. The per-frame counts come from the scripts' quality configuration.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"

enum class ActionSeqEnum : int32_t { None = 0, GFXPlayer = 1, HUDComponent = 2, RCastle = 3 };

/// What the scripts' table "QualityConfig" offers: no table, a table without
/// "GetActionMaxCount", or that function (a category in, a per-frame count out).
struct ActionCountConfig {
  bool hasTable = false;
  std::function<int(ActionSeqEnum)> getActionMaxCount;
};

class ActionSequenceManager : public ModuleManager<ActionSequenceManager> {
 public:
  using Action = velk::Delegate<void()>;
  using Sequence = std::map<int32_t, std::vector<Action>>;

  /// The per-frame count of every category when the scripts give none.
  static constexpr int DefaultProcessCount = 2;

  /// Installed by the script host: reads "QualityConfig" of the running scripts.
  using CountConfigSource = ActionCountConfig (*)();
  static void SetCountConfigSource(CountConfigSource source);

  /// Reads the per-frame counts.
  void Start() override;
  /// The category's table, with an empty list for `uid` when it had none.
  Sequence& CreateSequence(ActionSeqEnum defId, int32_t uid);
  /// Queues `callBack` for `uid`; it runs after the callbacks queued before it.
  void AppendAction(ActionSeqEnum defId, int32_t uid, Action callBack);
  /// Drops every callback of `uid` in the category that has not run yet.
  void RemoveAction(ActionSeqEnum defId, int32_t uid);
  /// One pass: up to the category's count of callbacks per `uid`, oldest first.
  void Tick(float deltaTime) override;

  int PendingCount(ActionSeqEnum defId, int32_t uid) const;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<ActionSequenceManager>;
  ActionSequenceManager() = default;
  std::vector<Action>* FindList(ActionSeqEnum defId, int32_t uid);

  // Each list holds the newest callback first and the oldest last.
  std::map<ActionSeqEnum, Sequence> _actionSequence;
  std::map<ActionSeqEnum, int> _processCountOneceFrame;
  std::unordered_set<int32_t> _emptyList;
};
