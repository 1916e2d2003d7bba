// What the core framework gives its scripts is reachable under the names the scripts use, and the
// forms that take an argument array fill their placeholders from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/io/stores.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/scene_manager.h"

namespace {

// Two Lua scripts hold the expectations, and the C++ tests run them and check what reaches the
// log. Both tests share a fixture that gives each its own runtime and tears the engine state down
// afterwards. A failed assert in a script surfaces as an exception from Execute, which the tests
// turn into a failure. The log test also opens a capture before its script runs, since the
// messages are written during the run.
constexpr const char* kNames = R"lua(
local expected = {
  Logger = {'Log', 'LogWarning', 'LogError', 'Assert', 'SetLoggerSb'},
  GameUtility = {'BackGameToLogin', 'ChangeSceneManager', 'ClearCacheAb', 'CheckAssetPathExist',
    'GetGameResQuality', 'IsLoadAbModel', 'ReadBattleRecord', 'ReadGuideBattleRecord',
    'SaveBattleRecord', 'DeleBattleRecord', 'ClearAllBattleRecord', 'GetStringLength',
    'GetSubString', 'IsLetterOrDigit', 'SetShadowProxyEnable', 'UpdateProxyShadow',
    'UseHighFrameRate', 'ConvertServerToTerrianPos', 'ConvertBuildIndexToCityPosition',
    'ConvertScreenToTerrianPos', 'ControlAddtiveSceneCamera', 'CalcVector2Angle', 'SqrDistance',
    'GetAnimationState', 'GetBeizerList'},
  UFile = {'GetRegularPath', 'AbsolutePathToAssetPath', 'AssetName2AddressPath', 'Exist',
    'CreateFile', 'CreateFileDirectory', 'DeleteFile', 'ReFileName', 'ReadFile', 'ReadFileStr',
    'ReadAllFileLine', 'WriteAllText', 'WriteAllBytes', 'CopyFile', 'MoveFile', 'GetFileSize',
    'FileMD5', 'CopyDirectory', 'reNameDirectory', 'DeleteDirectory', 'DeleteDirctory',
    'ClearFolder', 'GetAllSubFiles', 'GetTextForStreamingAssets', 'UploadFile'},
  Crypt = {'Base64Encode', 'Base64EncodeBytes', 'Base64DecodeBytes', 'Base64DecodeToString',
    'FromHex', 'BytesMD5', 'StringMD5'},
  UPlayerPrefs = {'SetString', 'SetInt', 'SetBool', 'GetBool', 'SetResQuality', 'GetResQuality',
    'SetIntList', 'GetLuaIntTable', 'SetLongList', 'GetLuaLongTable', 'SetFloatList',
    'GetLuaFloatTable', 'ClearAll', 'SetFloat', 'GetInt', 'GetFloat', 'GetString', 'HasKey',
    'DeleteKey', 'DeleteAll', 'Save'},
  SceneObjectExtensions = {'InitUICustomSet', 'CalReleativeDepthWithRoot', 'GetArtPathRoute',
    'SetUIActive', 'IsUIActive', 'GetTransformWorldPos', 'SetTransformPos', 'SetRectTransformSize',
    'AnchorPosX', 'AnchorPosY', 'SetPivot', 'Color32Equal'},
  GameSceneManager = {'LoadScene', 'ChangeMainScene', 'LoadAdditiveScene', 'LoadAdditionScene',
    'ActiveLoadedScene', 'UnLoadScene', 'UnLoadAdditionScene', 'UnLoadAllAdditionScenes',
    'CheckSceneLoaded', 'CheckSceneIsDone', 'GetSceneLoadProgress',
    'CheckCurrentExistAddtiveScene', 'GetAddtiveSceneCount'},
}
local missing = {}
for class, names in pairs(expected) do
  for _, name in ipairs(names) do
    if Native[class] == nil or Native[class][name] == nil then
      missing[#missing + 1] = class .. '.' .. name
    end
  end
end
table.sort(missing)
assert(#missing == 0, 'not reachable: ' .. table.concat(missing, ', '))
assert(Native.Loom.maxThreads == 8)
Native.Loom.maxThreads = 3
assert(Native.Loom.maxThreads == 3)
Native.Loom.maxThreads = 8
local GameDefine = Native.GameDefine
local images = GameDefine.CacheImgPath
assert(images:sub(-10) == '/CacheImg/')
GameDefine.CacheImgPath = images .. 'elsewhere/'
assert(GameDefine.CacheImgPath == images .. 'elsewhere/')
GameDefine.CacheImgPath = images
assert(Native.GameUtility.ScreenCenterToTerrainPos.y == 0)
assert(not pcall(function() Native.GameUtility.ScreenCenterToTerrainPos = Native.Vector3(1, 0, 1) end))
Native.GameSceneManager.OnSceneLoadedCallBack = function(name) end
Native.GameSceneManager.OnSceneLoadedCallBack = nil
assert(Native.ThreadTaskMaster.isUSE_SLAVE == false)
assert(Native.ResDefine.ResQuality.Low2 == 2)
)lua";

// Placeholders count from 0 while Lua arrays count from 1, so {0} takes the first element: {3,
// 'five'} gives '3 of five'. Without an array the text stays as it is, braces included. The n = 3
// states a length that covers a nil third element, which prints as nothing, and true prints as
// True. A nested table as an element is refused with an error.
constexpr const char* kArgumentArrays = R"lua(
local Logger = Native.Logger
assert(Logger.SetLoggerSb('{0} of {1}', {3, 'five'}) == '3 of five')
assert(Logger.SetLoggerSb('kept {0}') == 'kept {0}')
assert(Logger.SetLoggerSb('{0}|{1}|{2}', {true, 1.5, n = 3}) == 'True|1.5|')
Logger.Log('step {0}', {7})
Logger.LogWarning('slow {0}', {'frame'})
Logger.LogError('broken {0}', {42})
Logger.Assert(false, 'held {0}', {9})
assert(not pcall(Logger.Log, 'table {0}', {{}}))
)lua";

struct FoundationBindings : ::testing::Test {
  // The runtime closes while the fixture still holds its reference, and the flush comes last,
  // after the steps that can let go of objects.
  void TearDown() override {
    runtime->Close();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  // GoogleTest builds a new fixture for each test, so globals set by one script never reach the
  // other.
  velk::Ref<velk::LuaRuntime> runtime = velk::LuaRuntime::Create();
};

TEST_F(FoundationBindings, TheFrameworksScriptNamesAreReachable) {
  // The folders only name the picture cache; nothing is written in them.
  if (!velk::Stores::IsConfigured()) {
    // Configured only when nothing earlier in the process has done so, which leaves an existing
    // setup untouched.
    const std::string data = std::filesystem::temp_directory_path() / "velk-foundation-names";
    velk::Stores::Configure({data, data, data + "/.temp"});
  }
  EXPECT_NO_THROW(runtime->Execute(kNames, "names"));
}

TEST_F(FoundationBindings, LogFormsTakeAnArgumentArray) {
  velk::LogCapture log;
  // Logger.Assert(false) must log and return, because an error from it would end the script here.
  EXPECT_NO_THROW(runtime->Execute(kArgumentArrays, "logger"));
  EXPECT_TRUE(log.Contains("step 7", velk::LogLevel::Info));
  EXPECT_TRUE(log.Contains("slow frame", velk::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("broken 42", velk::LogLevel::Error));
  // Assert puts its own heading and a line break before the filled text, and logs at error level.
  EXPECT_TRUE(log.Contains("Assert failed! Message:\nheld 9", velk::LogLevel::Error));
}

}  // namespace
