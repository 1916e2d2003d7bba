/*
 * Holds callbacks in a list per category and uid and runs a few from each list on every Tick.
 * Start fills in the count for each category, and Tick skips a category that has none, so Start
 * has to run first. AppendAction puts new callbacks at the front and Tick takes them from the
 * back, which gives oldest-first order. Callbacks may call back into the manager, so Tick holds no
 * pointer to a list while one runs.
 */
#include "core/sequence/action_sequence_manager.h"

#include <algorithm>
#include <string>

#include "core/logging/logger.h"

namespace {

ActionSequenceManager::CountConfigSource gCountConfig = nullptr;

constexpr ActionSeqEnum kCategories[] = {ActionSeqEnum::None, ActionSeqEnum::GFXPlayer,
                                         ActionSeqEnum::HUDComponent, ActionSeqEnum::RCastle};

std::string CategoryName(ActionSeqEnum category) {
  switch (category) {
    case ActionSeqEnum::None:
      return "None";
    case ActionSeqEnum::GFXPlayer:
      return "GFXPlayer";
    case ActionSeqEnum::HUDComponent:
      return "HUDComponent";
    case ActionSeqEnum::RCastle:
      return "RCastle";
  }
  return std::to_string(int32_t(category));
}

}  // namespace

// The source is read only in Start, so setting it later has no effect until the next Start. Null
// selects the default counts.
void ActionSequenceManager::SetCountConfigSource(CountConfigSource source) {
  gCountConfig = source;
}

void ActionSequenceManager::Start() {
  const ActionCountConfig config = gCountConfig ? gCountConfig() : ActionCountConfig{};
  if (!config.hasTable) {
    for (ActionSeqEnum category : kCategories)
      _processCountOneceFrame[category] = DefaultProcessCount;
    return;
  }
  // A table without the function leaves the counts as they were; with it, each category except
  // None is asked for its own count.
  if (!config.getActionMaxCount) return;
  for (ActionSeqEnum category : kCategories)
    if (category != ActionSeqEnum::None)
      _processCountOneceFrame[category] = config.getActionMaxCount(category);
}

ActionSequenceManager::Sequence& ActionSequenceManager::CreateSequence(ActionSeqEnum defId,
                                                                       int32_t uid) {
  // An existing list is left as it is, since try_emplace adds only a missing uid.
  Sequence& sequence = _actionSequence[defId];
  sequence.try_emplace(uid);
  return sequence;
}

void ActionSequenceManager::AppendAction(ActionSeqEnum defId, int32_t uid, Action callBack) {
  std::vector<Action>& list = CreateSequence(defId, uid)[uid];
  // Appending A, B, then C gives [C, B, A], so A at the back runs first and can be taken off
  // without moving the others.
  list.insert(list.begin(), std::move(callBack));
}

void ActionSequenceManager::RemoveAction(ActionSeqEnum defId, int32_t uid) {
  auto category = _actionSequence.find(defId);
  if (category != _actionSequence.end()) category->second.erase(uid);
}

// Looks up with find, so asking about an unknown category or uid adds no entry.
int ActionSequenceManager::PendingCount(ActionSeqEnum defId, int32_t uid) const {
  auto category = _actionSequence.find(defId);
  if (category == _actionSequence.end()) return 0;
  auto list = category->second.find(uid);
  return list == category->second.end() ? 0 : int(list->second.size());
}

void ActionSequenceManager::Tick(float) {
  // Callbacks may queue, remove or end everything, so the walk goes over copies of the keys and
  // looks each list up again.
  std::vector<ActionSeqEnum> categories;
  for (const auto& [category, sequence] : _actionSequence)
    if (!sequence.empty()) categories.push_back(category);
  for (ActionSeqEnum category : categories) {
    auto count = _processCountOneceFrame.find(category);
    if (count == _processCountOneceFrame.end()) {
      Logger::LogError("ActionSequenceManager.Tick _processCountOneceFrame can't find:" +
                       CategoryName(category));
      continue;
    }
    // Each uid may run up to the category's count in one pass.
    const int perUid = count->second;
    std::vector<int32_t> uids;
    for (const auto& [uid, list] : _actionSequence[category])
      uids.push_back(uid);
    // A callback that throws leaves Tick before the clear at the end, and uids left over from one
    // category must not erase lists in another.
    _emptyList.clear();
    for (int32_t uid : uids) {
      // Callbacks queued by the ones that run now wait for a later pass.
      const std::vector<Action>* queued = FindList(category, uid);
      const int runs = queued ? std::min(perUid, int(queued->size())) : 0;
      for (int run = 0; run < runs; ++run) {
        std::vector<Action>* list = FindList(category, uid);
        // An earlier callback in this loop may have removed the uid or cleared everything, so the
        // list can be gone before all runs are used.
        if (!list || list->empty()) break;
        // Taken off before it runs, so a callback that throws is gone and does not fire again.
        Action action = std::move(list->back());
        list->pop_back();
        action();
      }
      std::vector<Action>* list = FindList(category, uid);
      if (!list || list->empty()) _emptyList.insert(uid);
    }
    auto sequence = _actionSequence.find(category);
    if (sequence != _actionSequence.end())
      for (int32_t uid : _emptyList)
        sequence->second.erase(uid);
    _emptyList.clear();
  }
}

std::vector<ActionSequenceManager::Action>* ActionSequenceManager::FindList(ActionSeqEnum defId,
                                                                            int32_t uid) {
  auto category = _actionSequence.find(defId);
  if (category == _actionSequence.end()) return nullptr;
  auto list = category->second.find(uid);
  return list == category->second.end() ? nullptr : &list->second;
}

// Drops queued callbacks without running them. The counts go too, so Start is needed before Tick
// can run anything again.
void ActionSequenceManager::Destroy() {
  _actionSequence.clear();
  _processCountOneceFrame.clear();
}
