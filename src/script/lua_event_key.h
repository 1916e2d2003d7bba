// The named numbers of the script events, shared with the scripts through the bindings so that both
// halves use the same names. Grouped by the part of the game that sends them.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

/// The numbers of the events that the client sends to the scripts' `HandleEvent`, by name. The
/// script reference declares each one's arguments as `ScriptEvent.<name>` (events.lua).
class VELK_REFLECT LuaEventKey {
 public:
  // The class has only static members, so an instance carries no data. The numbers go out as the
  // first argument of LuaEventManager::SendEventToLua, and the scripts receive the bare number, so
  // two events sharing one could not be told apart. The C++ type of the further arguments picks
  // the form: integers, bool included, are widened to int64_t, so true arrives as 1, while
  // floating-point values go as float. One call cannot mix the two kinds except through a
  // LuaValueList.
  LuaEventKey() = default;

  // 9000 to 9051, world map and troops.
  static constexpr int32_t SetLanguageKey = 9000;
  static constexpr int32_t InitAllMapLoaded = 9001;
  static constexpr int32_t UpdateMapInfo = 9002;
  static constexpr int32_t ArmMove = 9003;
  static constexpr int32_t ClickArmy = 9004;
  static constexpr int32_t ReleaseOnTerrain = 9005;
  // 9006 has no name here, so the run goes from 9005 straight to 9007.
  static constexpr int32_t ReleaseOnArmy = 9007;
  static constexpr int32_t ReleaseOnCastle = 9008;
  static constexpr int32_t StartDragScreen = 9009;
  static constexpr int32_t ClickTerrain = 9010;
  static constexpr int32_t ClickUI = 9011;
  static constexpr int32_t DragLegionToPos = 9012;
  static constexpr int32_t ReleaseSelfLegion = 9013;
  static constexpr int32_t CameraMoving = 9014;
  static constexpr int32_t ArmyStateChange = 9015;
  static constexpr int32_t ArmyHPPercentUpdate = 9016;
  // 9017 is unnamed as well: 9016 is followed by 9018.
  static constexpr int32_t TapDownSelfArmy = 9018;
  static constexpr int32_t CancelDragLegion = 9019;
  static constexpr int32_t ArmySelect = 9020;
  static constexpr int32_t CastleStateChange = 9021;
  static constexpr int32_t ArmyHurtHP = 9022;
  static constexpr int32_t TapHeroArmy = 9023;
  // ClickWorld, ClickTerrain (9010) and PressOnWorld (9044) are separate events in spite of their
  // similar names; listening for one number does not cover the others.
  static constexpr int32_t ClickWorld = 9024;
  static constexpr int32_t SwitchEmptyTag = 9025;
  static constexpr int32_t FightFail = 9026;
  static constexpr int32_t DragingScreen = 9027;
  static constexpr int32_t CastleSelect = 9028;
  static constexpr int32_t FightStart = 9029;
  static constexpr int32_t FightEnd = 9030;
  static constexpr int32_t CameraStopMove = 9031;
  static constexpr int32_t ClickCastle = 9032;
  static constexpr int32_t CreatArm = 9033;
  static constexpr int32_t PlayBuff = 9034;
  static constexpr int32_t SetCastleUnDelete = 9035;
  static constexpr int32_t SetCastleShowArm = 9036;
  // A different event from ClickUI, which is 9011.
  static constexpr int32_t OnBeginClickUI = 9037;
  static constexpr int32_t OnArmyShowChange = 9038;
  static constexpr int32_t StartScaleScreen = 9039;
  static constexpr int32_t ShowLongDragLegionTips = 9040;
  static constexpr int32_t SkillTriggerEvent = 9041;
  static constexpr int32_t WorldFogBlockChange = 9042;
  static constexpr int32_t WorldFogBlockClick = 9043;
  static constexpr int32_t PressOnWorld = 9044;
  static constexpr int32_t LongPressCastle = 9045;
  static constexpr int32_t SetIsEditorToLua = 9046;
  // ClickTerrain is 9010 and this one is 9047, so the related names are not neighbours and a range
  // test cannot catch both without catching many others.
  static constexpr int32_t ClickTerrainBegin = 9047;
  static constexpr int32_t MulTouchChange = 9048;
  static constexpr int32_t OnClickMoreActor = 9049;
  static constexpr int32_t OnCameraVisibleChange = 9050;
  // The last number of this block. 9052 to 9099 are unnamed, which leaves 48 numbers before the
  // next block starts at 9100.
  static constexpr int32_t OnLockBloom = 9051;

  // 9100 to 9134, city buildings, castles, detail levels and empty actors.
  static constexpr int32_t ClickCityBuilding = 9100;
  static constexpr int32_t DragCityBuilding = 9101;
  // SCENELODCHANGE, LODCHANGE (9106) and LODLOWFRECHANGE (9117) are three events with their own
  // numbers, not spellings of one.
  static constexpr int32_t SCENELODCHANGE = 9102;
  static constexpr int32_t CITYBUILDINGOVERLARP = 9103;
  static constexpr int32_t CASTLEOVERLARP = 9104;
  static constexpr int32_t CASTLEVISIBLE = 9105;
  static constexpr int32_t LODCHANGE = 9106;
  static constexpr int32_t DragCityToNewPos = 9107;
  // The similarly named CamReachLimitArea is in another block, at 9302, so code that reacts to
  // both limits has to name both numbers.
  static constexpr int32_t CamReachLimitHeight = 9108;
  static constexpr int32_t WorldToExpandCity = 9109;
  static constexpr int32_t ExpandCityFinish = 9110;
  static constexpr int32_t shrinkCity = 9111;
  static constexpr int32_t ShrinkCityFinishToWorld = 9112;
  static constexpr int32_t OnCancelPlaceBuilding = 9113;
  static constexpr int32_t DragMultiBuildingsToNewPos = 9114;
  static constexpr int32_t SelectMultiBuildings = 9115;
  static constexpr int32_t CastleDelFromWorld = 9116;
  static constexpr int32_t LODLOWFRECHANGE = 9117;
  static constexpr int32_t CastleArenaLoadFinish = 9118;
  static constexpr int32_t CastleDrag = 9119;
  static constexpr int32_t SpwanAnimActorAi = 9120;
  static constexpr int32_t DeleteAnimActorAi = 9121;
  // The numbers jump from 9121 to 9130, leaving 9122 to 9129 unnamed. The names here end in s;
  // EmptyActorSpwan and EmptyActorDelete without it are 9133 and 9134, so a dropped letter still
  // compiles and sends another event.
  static constexpr int32_t EmptyActorSpwans = 9130;
  static constexpr int32_t EmptyActorDeletes = 9131;
  static constexpr int32_t EXPLORE_ACTOR = 9132;
  static constexpr int32_t EmptyActorSpwan = 9133;
  static constexpr int32_t EmptyActorDelete = 9134;

  // 9150 to 9176, platform SDK, application and chat.
  static constexpr int32_t OnLoginSucceed = 9150;
  static constexpr int32_t OnLoginFail = 9151;
  static constexpr int32_t OnQueriedProduct = 9152;
  static constexpr int32_t OnQueriedProductFailed = 9153;
  static constexpr int32_t OnSDKPaySuccess = 9154;
  static constexpr int32_t OnSDKPayFail = 9155;
  static constexpr int32_t OnRecWebRequest = 9156;
  static constexpr int32_t OnAppPause = 9157;
  static constexpr int32_t OnAppQuit = 9158;
  static constexpr int32_t OnClickBtnReturn = 9159;
  static constexpr int32_t OnRecDevToken = 9160;
  // 9161 and 9162 have no name, so the run continues at 9163.
  static constexpr int32_t OnIosAttCB = 9163;
  static constexpr int32_t OnZEBNetStateChange = 9164;
  static constexpr int32_t OnZEBPushMsg = 9165;
  static constexpr int32_t OnCustomerServiceNotify = 9166;
  static constexpr int32_t OnGetGalleryImg = 9167;
  static constexpr int32_t OnGetGalleryPermission = 9168;
  // OnFileUploadedBySDKWithPath is a different event, at 9174. In the same way OnGetGalleryImg is
  // 9167 and OnGetGalleryImgPath is 9175.
  static constexpr int32_t OnFileUploadedBySDK = 9169;
  static constexpr int32_t OnFileUploadProgress = 9170;
  static constexpr int32_t OnSDKInitFail = 9171;
  static constexpr int32_t OnSDKShowPupLoginFail = 9172;
  static constexpr int32_t OnSDKGetStoreCountryCode = 9173;
  static constexpr int32_t OnFileUploadedBySDKWithPath = 9174;
  static constexpr int32_t OnGetGalleryImgPath = 9175;
  static constexpr int32_t OnGameCenterInit = 9176;

  // 9200 and 9201, developer commands and map switching.
  static constexpr int32_t GMEvent = 9200;
  static constexpr int32_t SetMapId3 = 9201;

  // 9300 to 9302, tweens, screen scale and camera limits.
  static constexpr int32_t TweenFinish = 9300;
  static constexpr int32_t OnScreenScale = 9301;
  static constexpr int32_t CamReachLimitArea = 9302;

  // 9410 to 9412, mini map.
  static constexpr int32_t MiniMapClick = 9410;
  static constexpr int32_t MiniMapDrag = 9411;
  static constexpr int32_t MiniMapDragEnd = 9412;

  // 9500 to 9510, downloadable content and patching.
  static constexpr int32_t DownloadDLCFail = 9500;
  static constexpr int32_t DownloadDLCSuccess = 9501;
  static constexpr int32_t DownloadDLCProcess = 9502;
  static constexpr int32_t BeginUptResVer = 9503;
  static constexpr int32_t PatchStatesChange = 9504;
  static constexpr int32_t DownloadFilesState = 9505;
  static constexpr int32_t DownloadFilesProgress = 9506;
  // DownloadDLCFail (9500), DownloadManifestFail (9507), DownloadFilesFail (9508) and
  // WebFileCheckFailed (9509) are separate numbers, so code that reacts to a failure has to name
  // the ones it means.
  static constexpr int32_t DownloadManifestFail = 9507;
  static constexpr int32_t DownloadFilesFail = 9508;
  static constexpr int32_t WebFileCheckFailed = 9509;
  static constexpr int32_t DownloadSeasonWarmup = 9510;

  // 9550 to 9580, device orientation, audio layers, buttons, camera dive and multi-touch.
  static constexpr int32_t OnOrientationChange = 9550;
  static constexpr int32_t OnPlayAudioLayer = 9551;
  // This block has gaps: 9551 is followed by 9560, and 9561 by 9580. Lying between its bounds
  // therefore does not prove that a number is in use: 9570 does and names nothing.
  static constexpr int32_t OnUButtonClickEvent = 9560;
  static constexpr int32_t CamDiveEvent = 9561;
  static constexpr int32_t SetMultiTouchEvent = 9580;

  // 10000 to 10004, shooting mini-game.
  static constexpr int32_t ShootingGameEvent = 10000;
  static constexpr int32_t ShootingShowEvent = 10001;
  static constexpr int32_t ShootInitEvent = 10002;
  static constexpr int32_t ShootExitEvent = 10003;
  static constexpr int32_t ShootBulletTime = 10004;

  // 10101 to 10105, endless land, game-over loading and frame-rate state.
  static constexpr int32_t OnClickEndlessBlock = 10101;
  static constexpr int32_t OnChangeEndlessBlockLegion = 10102;
  static constexpr int32_t OnSelectEndlessBlockLegion = 10103;
  static constexpr int32_t GameOverLoadEvent = 10104;
  static constexpr int32_t GameFpsNormalEvent = 10105;

  // 10201 to 10204, shooting maze.
  static constexpr int32_t ShootMazeClickTile = 10201;
  // Numeric order is not the order of a drag here: by name, start, move and end are 10203, 10202
  // and 10204.
  static constexpr int32_t ShootMazeDrag = 10202;
  static constexpr int32_t ShootMazeDragStart = 10203;
  static constexpr int32_t ShootMazeDragEnd = 10204;

  // 10250 to 10253, card mode.
  static constexpr int32_t CardBeginTouch = 10250;
  static constexpr int32_t CardDragingTouch = 10251;
  static constexpr int32_t CardReleaseTouch = 10252;
  static constexpr int32_t CardReleaseClick = 10253;

  // 10301 to 10313, home base.
  static constexpr int32_t HomePersonPerspectivePress = 10301;
  static constexpr int32_t HomePersonPerspectiveDrag = 10302;
  static constexpr int32_t HomePersonPerspectiveRelease = 10303;
  static constexpr int32_t HomeClickBuilding = 10304;
  static constexpr int32_t HomeCameraAreaUpdate = 10305;
  static constexpr int32_t HomeGlobalModelDrag = 10306;
  static constexpr int32_t HomeGlobalModelRelease = 10307;
  static constexpr int32_t HomeGameShearingTouchPos = 10308;
  static constexpr int32_t HomeGameFruitTouchGround = 10309;
  static constexpr int32_t HomeAudioMainPlayerMove = 10310;
  // HomeClickTerrain and HomeClickTerrainBegin have numbers of their own, apart from ClickTerrain
  // (9010) and ClickTerrainBegin (9047), so a handler for the world pair does not see the home
  // pair.
  static constexpr int32_t HomeClickTerrain = 10311;
  static constexpr int32_t HomeClickTerrainBegin = 10312;
  static constexpr int32_t HomeCurBaseCameraIsHomeCamera = 10313;

  // 10400 to 10403, UI touch.
  static constexpr int32_t UIBeginTouch = 10400;
  static constexpr int32_t UIDragingTouch = 10401;
  static constexpr int32_t UIReleaseTouch = 10402;
  static constexpr int32_t UIPointerClick = 10403;

  // 10501, frame rate.
  static constexpr int32_t ChangeFrameRate = 10501;
};
