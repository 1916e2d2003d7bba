// What the controls and lists give the scripts is reachable under the names the scripts use: each
// class under `Native`, and each operation, property and field on a live instance (or, for the
// static classes, on the class table).
#include <gtest/gtest.h>

#include "engine/lua/lua_runtime.h"
#include "kit_fixture.h"

namespace velk::test {
namespace {

// A name counts as reachable when reading it gives a value, or when writing it back is refused
// for any reason but the name being unknown (a read-only property, a type).
constexpr const char* kNames = R"lua(
local function Has(target, name)
  local ok, value = pcall(function() return target[name] end)
  if ok and value ~= nil then return true end
  local written, message = pcall(function() target[name] = value end)
  return written or not tostring(message):find('no writable')
end

local function Find(path)
  local t = Native
  for part in path:gmatch('[^.]+') do
    if t == nil then return nil end
    t = t[part]
  end
  return t
end

local components = {
  ['Velk.UI.UButton'] = {'AddListener', 'RemoveListener', 'RemoveAllListener', 'SetTweenScale',
    'SetGray', 'PressSpriteName', 'DissSpriteName', 'tipUnActiveFunc', 'unOpenFunStr',
    'tweenScaleTarget', 'tweenTime', 'tweenScale', 'tweenTapScale', 'tweenEase', 'muteBtnSound',
    'clickClipPath'},
  ['Velk.UI.UButtonLong'] = {'AddLongPressListener', 'RemoveLongPressListener',
    'RemoveAllListener', 'SetLoopOptions', 'longPressTime', 'BCallClick', 'isLoop', 'loopTime',
    'AddListener'},
  ['Velk.UI.UButtonUpDown'] = {'AddPressListener', 'AddEnterListener', 'AddLeaveListener',
    'AddReleaseListener', 'RemovePressListener', 'RemoveEnterListener', 'RemoveLeaveListener',
    'RemoveReleaseListener', 'RemoveAllListener'},
  ['Velk.UI.UImage'] = {'spriteName', 'spriteAtlas', 'RefreshSprite', 'GetAtlasSprite',
    'SetAtlas', 'SetGray', 'SetNativeSize', 'material', 'color'},
  ['Velk.UI.USkewImage'] = {'OffsetLeftButtom', 'OffsetRightButtom', 'OffsetLeftTop',
    'OffsetRightTop', 'spriteName'},
  ['Velk.UI.URawImage'] = {'SetTexture', 'SetTextureWithAnim', 'SetNetTexture', 'ClearTexture',
    'SetGray', 'SetNativeSize', 'mainTexture', 'color', 'curResPath', 'EditorRawImagePath'},
  ['Velk.UI.UTileImage'] = {'SetTexture'},
  ['Velk.UI.UText'] = {'text', 'color', 'horizontalFit', 'verticalFit', 'darkBgStyle',
    'SetFontSize', 'SetGray', 'AddListener', 'RemoveListener', 'AddThaiComponenet',
    'RemoveThaiComponent', 'RevertAutoSize', 'SetFontAsset', 'AutoLayoutSize', 'LanguageKey',
    'FitMode'},
  ['Velk.UI.UTextFace'] = {'SetFaceTexture', 'ClearFaceTexture', 'strTexture', 'faceTexture'},
  ['Velk.UI.UInputField'] = {'EnableNative', 'AddListener', 'RemoveListener', 'AddOnSelect'},
  ['Velk.UI.UToggle'] = {'isOn', 'silentSet', 'ForceSet', 'group', 'AddListener',
    'RemoveListener', 'RemoveAllListeners', 'controlObjs', 'reverseControlObjs',
    'tweenAnimation', 'activeTweenGroup', 'hideTweenGroup', 'Set', 'SetToggleGroup', 'PlayEffect',
    'IsUnLimitTweenCount', 'IsCanPlayForwardTween', 'IsCanPlayBackWardTween',
    'SetTweenwardTweenCount', 'maskToString', 'ToggleTransition'},
  ['Velk.UI.UToggleGroup'] = {'allowSwitchOff', 'allowMultipleSelection', 'OnToggleChange',
    'SelectIndex', 'SelectIndexList', 'SetAllTogglesOff', 'ActiveAll', 'disActiveAll',
    'ResetGroup', 'rebindGroup', 'RemoveToggleByIndex', 'SetChildToggle', 'SetToggleCanClick',
    'AnyTogglesOn', 'ActiveToggles', 'FirstActiveToggle'},
  ['Velk.UI.USlider'] = {'SetManualValue', 'LerpDownTween', 'AddListener', 'RemoveListener',
    'OnDrag', 'durcation', 'subTween', 'easeLine', 'maxLimitValue'},
  ['Velk.UI.UScrollRect'] = {'ResetPosition', 'ResetMinValuePosition', 'BringViewToTargetTrans',
    'BringViewToEnd', 'CallBeginDrag', 'CallEndDrag', 'SetMovementType', 'SetHorizontalOrVer',
    'BanScrollDrag', 'OnBeginDrag', 'OnEndDrag', 'OnScrollRectChange', 'OnScrollBeginDrag',
    'OnScrollEndDrag'},
  ['Velk.UI.UScrollbar'] = {},
  ['Velk.UI.UDropdown'] = {},
  ['Velk.UI.UEventPass'] = {'passTo'},
  ['Velk.UI.ULoopScrollView'] = {'offectCount', 'InitWithData', 'RefreshData', 'RefreshCells',
    'RushCount', 'RefillCells', 'RefillCellsFromEnd', 'ClearCells', 'ClearChild',
    'RectTransformDimensionsChange', 'contentConstraintCount', 'cellItem', 'downGroup',
    'LoopHorizontal', 'LoopVertical', 'reverseDirection', 'rubberScale', 'content', 'horizontal',
    'vertical', 'movementType', 'elasticity', 'inertia', 'decelerationRate', 'scrollSensitivity',
    'viewport', 'horizontalScrollbar', 'verticalScrollbar', 'horizontalScrollbarVisibility',
    'verticalScrollbarVisibility', 'horizontalScrollbarSpacing', 'verticalScrollbarSpacing',
    'velocity', 'normalizedPosition', 'horizontalNormalizedPosition',
    'verticalNormalizedPosition', 'IsActive', 'StopMovement', 'OnScroll',
    'OnInitializePotentialDrag', 'OnBeginDrag', 'OnDrag', 'OnEndDrag', 'Rebuild',
    'LayoutComplete', 'GraphicUpdateComplete', 'SetLayoutHorizontal', 'SetLayoutVertical',
    'CalculateLayoutInputHorizontal', 'CalculateLayoutInputVertical', 'EraseElement',
    'ResetElement', 'ElementValid', 'OnScrollBeginDrag', 'OnScrollEndDrag',
    'AddValueChangedListener', 'SrollToCell', 'SrollToCellBySpeed', 'GetCellTransByIndex',
    'GetScrollReuseVisMaxIndex', 'GetTopLeftRelativePosition', 'LoopScrollAreaDirection',
    'MovementType', 'ScrollbarVisibility'},
  ULoopCell = {'Init', 'Rush', 'Reveive', 'SetParent', 'TweenEnd', 'RectTrans', 'DataIndex'},
  USetContentPos = {'Register'},
  ['Velk.UI.UScrollViewReuse'] = {'InitWithData', 'RefreshData', 'fillData', 'OnCreateCell',
    'ClearChild', 'TrackChildWithData', 'removeIndex', 'SetEscapeScaleSpeed',
    'extractCellToLast', 'navigationToIndex', 'GetScrollReuseVisMaxIndex', 'GetCellTransByIndex',
    'bBanCanvas', 'scrollDirection', 'scrollReverse', 'cellObject', 'overLayCreate',
    'defaultCellSize', 'spacing', 'contentPadding', 'activePadding'},
  UReuseCell = {'UpdateContent', 'Width', 'Height', 'Left', 'Right', 'Top', 'Bottom',
    'SetOffsetVertical', 'SetOffsetHorizontal', 'SetAnchors', 'SetScale', 'setSibIndex'},
  ['Velk.UI.UOptimizedScroll'] = {'InitWithData', 'RefreshData', 'ScrollToIndex',
    'OnItemSizeChange', 'InsertCells', 'RemoveCells', 'UpdateCell', 'OnBeginDrag'},
  ['Velk.UI.ScaleScrollView'] = {'InitWithData', 'SetPos', 'UpdatePosition', 'UpdateContents',
    'Relayout', 'Refresh', 'cellInterval', 'scrollOffset', 'loop', 'cellContainer', 'scroller'},
  ['Velk.UI.Cell'] = {'UpdateContent', 'UpdatePosition', 'IsVisible', 'SetVisible', 'Index'},
  ['Velk.UI.Scroller'] = {'OnValueChanged', 'OnSelectionChanged', 'SetTotalCount', 'Position',
    'ScrollTo', 'JumpTo', 'GetMovementDirection', 'ViewportSize', 'ScrollDirection',
    'MovementType', 'Elasticity', 'ScrollSensitivity', 'Inertia', 'DecelerationRate',
    'SnapEnabled', 'Draggable', 'Scrollbar'},
}
local statics = {
  ['Velk.UI.UBuiltinMaterial'] = {'defaultBuiltinGraphicMaterial',
    'defaultBuiltinETC1GraphicMaterial', 'animBuiltinGraphicMaterial', 'UnLoadBuiltinMaterials'},
  ['Velk.UI.Easing'] = {'Evaluate'},
  ['GFrame.DynamicAtlasMgr'] = {'Instance'},
}
local kinds = {'Velk.UI.Direction', 'Velk.UI.ScrollDirection', 'Velk.UI.MovementType',
  'Velk.UI.MovementDirection', 'Velk.UI.Ease', 'Velk.UI.NullContext',
  'Velk.UI.CarouselScrollView', 'Velk.UI.ULoopScrollAreaBase', 'Velk.UI.OptimizedScrollCell'}

local missing = {}
local function Check(path, target, names)
  if target == nil then
    missing[#missing + 1] = path
    return
  end
  for _, name in ipairs(names) do
    if not Has(target, name) then missing[#missing + 1] = path .. '.' .. name end
  end
end
for path, names in pairs(components) do
  local probe = Native.RectTransform.CreateObject('probe ' .. path, nil)
  probe:SetActive(false)
  local ok, component = pcall(function() return probe:AddComponent(path) end)
  Check(path, ok and component or nil, names)
end
for path, names in pairs(statics) do Check(path, Find(path), names) end
for _, path in ipairs(kinds) do Check(path, Find(path), {}) end
table.sort(missing)
assert(#missing == 0, 'not reachable: ' .. table.concat(missing, ', '))
assert(Native.Velk.UI.Ease.InOutSine == 30)
assert(Native.Velk.UI.Direction.Horizontal == 1)
)lua";

// Runs the Lua script above in a runtime of its own. Its Has function reads a name first; when
// that raises or gives nil, it writes back whatever the read left, which is nil or the error
// message. A write that goes through counts as reachable too, and so does a refusal, as long as
// its text lacks "no writable". The check therefore leans on that wording: if the runtime phrased
// the error for an unknown name differently, missing names would pass unnoticed. The writes land
// on the live probe, so a probe is good for checking names and not for checking behaviour
// afterwards.
class KitNames : public KitTest {
 protected:
  // The script creates its probe objects through this runtime, so the runtime is closed first,
  // while the scene world those objects belong to is still up. The base then resets the tweens and
  // the input and takes the world down. Keep this order when adding steps here.
  void TearDown() override {
    _lua->Close();
    KitTest::TearDown();
  }
  // Created together with the fixture object, which means before SetUp has prepared the scene
  // world. Nothing done at this point may count on that world; the script itself runs later, from
  // the test body. GoogleTest builds a new fixture object for each test, so a further test here
  // would start with a fresh runtime and see no globals of this one.
  Ref<LuaRuntime> _lua = LuaRuntime::Create();
};

// A new name goes into one of three tables. Under components, the path is passed to AddComponent
// on a probe that has been made inactive, so the component is examined without being woken, and
// the names are looked up on that instance. Under statics, Find walks the path from Native part by
// part (Native, Velk, UI, Easing) and the names are looked up on the class table. Under kinds, the
// path just has to lead to something. An empty list, as for UScrollbar, still checks that the
// component can be added. Paths without a namespace, such as ULoopCell, are handed over as they
// stand.
TEST_F(KitNames, TheControlsAndListsAreReachableUnderTheirScriptNames) {
  // The script collects what it cannot reach before it asserts, so one run reports the whole list
  // instead of stopping at the first gap. A class that cannot be added or found appears as its
  // bare path, a member as path.name. The list is sorted because pairs gives no fixed order. A
  // failed assert raises a Lua error, which Execute is expected to turn into a C++ exception, and
  // that fails the test. The last two asserts pin numbers, not names: InOutSine must be 30 and
  // Horizontal 1, so reordering either enum breaks this test.
  EXPECT_NO_THROW(_lua->Execute(kNames, "kit names"));
}

}  // namespace
}  // namespace velk::test
