// The component of the hidden object "SDKEventListener", to which the platform sends its answers as
// messages (a method name and one text). Each message becomes a numbered script event. Once a frame
// it delivers the platform's queued messages and steps the SDK layer's routines. Created once by
// `SDKManager::Init`; survives scene loads.
#pragma once

#include <string>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT SDKEventListener : public velk::Component {
 public:
  static constexpr const char* kObjectName = "SDKEventListener";

  void OnLoginFinish(const std::string& isSucceed);
  void OnSwitchAccount(const std::string& text);
  void OnClickBtnBack(const std::string& text);
  void OnFetchFcmToken(const std::string& token);
  void OnQueriedPayProduct(const std::string& products);
  void OnPaySucceed(const std::string& strParams);
  void OnPayFail(const std::string& errorCode);
  void OnCustomerServiceNotify(const std::string& type);
  void OnUploadFileRes(const std::string& res);
  void OnUploadFileResWithPath(const std::string& res);
  void OnUploadFileProgress(const std::string& param);
  void OnShowPupLoginFail(const std::string& text);
  void OnGetStoreCountryCode(const std::string& param);
  void OnInitGameCenter(const std::string& text);

 protected:
  void Start() override;
  void Update() override;
};

/// Steps the SDK layer's routines from the object that hosts a configuration load.
class VELK_REFLECT SDKTaskStepper : public velk::Component {
 protected:
  void Update() override;
};
