// Start-up state CheckResUpdate: the scripts give it the server's content version; it compares the
// version list of that big version with the device's content and either goes on to the game state
// or tells the scripts that an update is due and prepares the update's parameters (the cdnInfo
// text), which it hands to the update state on the scripts' second message.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/routine.h"
#include "shell/fsm/fsm_state.h"

class IMessage;

namespace Velk::Fsm {

/// Season version lists by resource version.
class VersionDict {
 public:
  /// Adds the list, replacing the one the version had.
  void Add(int32_t resVersion, std::vector<int32_t> versionList) {
    _versions[resVersion] = std::move(versionList);
  }
  /// The list of the version; false (and `value` untouched) when it has none.
  bool Get(int32_t resVersion, std::vector<int32_t>& value) const {
    const auto found = _versions.find(resVersion);
    if (found == _versions.end()) return false;
    value = found->second;
    return true;
  }

 private:
  std::map<int32_t, std::vector<int32_t>> _versions;
};

class FsmCheckRes : public FsmState {
 public:
  FsmCheckRes() : FsmState(EFsmStateType::CheckResUpdate) {}

  /// A season warm-up has been done in this run.
  static inline bool _hasWarmuped = false;

  void Enter() override;
  void Execute() override;
  void Exit() override;
  /// "1-version-season-warmup" asks for a check; "2-..." moves to the update state.
  void ReceiveMsg(const std::string& msg) override;

  void OnPatchOperationEventChange(IMessage* msg);
  void PrepareToDownloadVersionInfo();
  void CheckGameVersion();
  /// Fetches the version list of `bigVersion` under the version directory and compares it.
  velk::Routine DownloadSeasonVersion(std::string cdnUrl, int32_t bigVersion);

  /// The version directory: base URL, "/Android/", and the first two parts of the version.
  static std::string VersionRoot(const std::string& cdnUrl, const std::string& serverVer);
  /// The body of the version list split at ","; a body that is not UTF-8 text is logged and
  /// gives no list, which the comparison then refuses.
  static std::vector<std::string> ReadVersionList(const std::string& url, const std::string& body);
  /// "root&big,entries...&season&True|False".
  static std::string BuildCdnInfo(const std::string& root, int32_t bigVersion,
                                  const std::vector<std::string>& versionList,
                                  const std::string& enterSeason, bool warmupNext);

  const std::string& CdnInfo() const { return _cdnInfo; }
  const std::string& ServerVer() const { return _serverVer; }
  const std::string& EnterSeason() const { return _enterSeason; }
  bool WarmupNext() const { return _warmupNext; }

 private:
  /// Goes on to the game, or prepares the update, after the version list arrived.
  void Compare(const std::string& cdnUrl, int32_t bigVersion,
               const std::vector<std::string>& versionList);
  /// 9507 with an action that fetches the version list again.
  void SendFetchFailed();

  std::string _serverVer;
  std::string _enterSeason;
  bool _warmupNext = false;
  bool nextToDownloadGameversion = false;
  std::string _cdnInfo;
};

}  // namespace Velk::Fsm
