---@meta
-- The numbered events that the client sends to the entry table's `HandleEvent`, one alias for each
-- number of `Native.LuaEventKey`, as `fun(id, ...)` with the arguments that follow the number.
-- Integers and floats arrive as arguments of their own (a flag as 0 or 1); a list of strings or
-- of values arrives as one table (lists of values also carry their count in `n`); bytes arrive as
-- one string. Type a handler of one event with its alias: `---@type ScriptEvent.ClickTerrain`.

--- 9001 `InitAllMapLoaded`: the world has loaded.
---@alias ScriptEvent.InitAllMapLoaded fun(id: 9001)

--- 9002 `UpdateMapInfo`: the camera's view area changed: its centre and size in server units, the
--- camera height, whether it is above the server's highest layer, and (world camera) whether it is
--- a preview.
---@alias ScriptEvent.UpdateMapInfo fun(id: 9002, view: {[1]: Vector2, [2]: Vector2, [3]: number, [4]: boolean, [5]: boolean?})

--- 9004 `ClickArmy`: a troop was tapped.
---@alias ScriptEvent.ClickArmy fun(id: 9004, armId: integer, armType: integer)

--- 9005 `ReleaseOnTerrain`: a dragged troop or castle was let go on the ground; x and z are world
--- units times 1000.
---@alias ScriptEvent.ReleaseOnTerrain fun(id: 9005, troopId: integer, x: integer, z: integer)

--- 9007 `ReleaseOnArmy`: a dragged troop or castle was let go on a troop.
---@alias ScriptEvent.ReleaseOnArmy fun(id: 9007, troopId: integer, targetId: integer)

--- 9008 `ReleaseOnCastle`: a dragged troop or castle was let go on a castle.
---@alias ScriptEvent.ReleaseOnCastle fun(id: 9008, troopId: integer, castleId: integer)

--- 9009 `StartDragScreen`: a drag of the world began.
---@alias ScriptEvent.StartDragScreen fun(id: 9009)

--- 9010 `ClickTerrain`: the ground was tapped: one list of two points, the tap on the screen and
--- the point on the ground.
---@alias ScriptEvent.ClickTerrain fun(id: 9010, points: {[1]: Vector2, [2]: Vector3})

--- 9011 `ClickUI`: a tap landed on the user interface.
---@alias ScriptEvent.ClickUI fun(id: 9011)

--- 9012 `DragLegionToPos`: a troop or castle is dragged to a place (world units times 1000), and
--- onto a target when there is one.
---@alias ScriptEvent.DragLegionToPos fun(id: 9012, troopId: integer, x: integer, z: integer, targetId?: integer)

--- 9013 `ReleaseSelfLegion`: one of the player's own troops or castles was let go.
---@alias ScriptEvent.ReleaseSelfLegion fun(id: 9013, troopId: integer)

--- 9014 `CameraMoving`: the world camera moves; its centre.
---@alias ScriptEvent.CameraMoving fun(id: 9014, x: number, y: number)

--- 9015 `ArmyStateChange`: a troop's head-up display was shown (1) or hidden (0), with the enemy it
--- fights.
---@alias ScriptEvent.ArmyStateChange fun(id: 9015, armId: integer, hudShown: integer, enemyUid?: integer)

--- 9019 `CancelDragLegion`: a troop or castle drag was called off.
---@alias ScriptEvent.CancelDragLegion fun(id: 9019, troopId: integer)

--- 9020 `ArmySelect`: a troop was selected (1) or let go (0).
---@alias ScriptEvent.ArmySelect fun(id: 9020, armId: integer, selected: integer, uid: integer)

--- 9021 `CastleStateChange`: a map mark was shown (1) or hidden (0).
---@alias ScriptEvent.CastleStateChange fun(id: 9021, uid: integer, markType: integer, visible: integer, tabId?: integer)

--- 9023 `TapHeroArmy`: a hero troop was pressed.
---@alias ScriptEvent.TapHeroArmy fun(id: 9023, armId: integer, pressed: integer)

--- 9024 `ClickWorld`: the world was tapped.
---@alias ScriptEvent.ClickWorld fun(id: 9024)

--- 9025 `SwitchEmptyTag`: the empty-ground tag of a drag is shown (1) or hidden (0).
---@alias ScriptEvent.SwitchEmptyTag fun(id: 9025, show: integer, troopId?: integer)

--- 9027 `DragingScreen`: the world is being dragged.
---@alias ScriptEvent.DragingScreen fun(id: 9027)

--- 9028 `CastleSelect`: a castle was selected (1) or let go (0).
---@alias ScriptEvent.CastleSelect fun(id: 9028, uid: integer, selected: integer, castleType: integer, selector: integer)

--- 9031 `CameraStopMove`: the world camera stopped.
---@alias ScriptEvent.CameraStopMove fun(id: 9031)

--- 9032 `ClickCastle`: a castle was tapped.
---@alias ScriptEvent.ClickCastle fun(id: 9032, castleType: integer, isSelf: integer, castleId: integer)

--- 9034 `PlayBuff`: a troop's buff starts to show.
---@alias ScriptEvent.PlayBuff fun(id: 9034, key: integer, buff: integer)

--- 9035 `SetCastleUnDelete`: a castle may not be removed (1) or may again (0).
---@alias ScriptEvent.SetCastleUnDelete fun(id: 9035, uid: integer, flag: integer)

--- 9036 `SetCastleShowArm`: a castle shows its troops (1) or not (0).
---@alias ScriptEvent.SetCastleShowArm fun(id: 9036, uid: integer, flag: integer)

--- 9037 `OnBeginClickUI`: a touch began over the user interface, at this screen point.
---@alias ScriptEvent.OnBeginClickUI fun(id: 9037, at: {[1]: Vector2})

--- 9038 `OnArmyShowChange`: a troop's soldiers were shown or hidden: the troop and whether they
--- show.
---@alias ScriptEvent.OnArmyShowChange fun(id: 9038, values: {[1]: integer, [2]: boolean})

--- 9039 `StartScaleScreen`: a pinch of the world began.
---@alias ScriptEvent.StartScaleScreen fun(id: 9039)

--- 9040 `ShowLongDragLegionTips`: a long drag of a troop or castle began: show its tip.
---@alias ScriptEvent.ShowLongDragLegionTips fun(id: 9040)

--- 9041 `SkillTriggerEvent`: a model skill reached its script mark: the model's name and the
--- bone's.
---@alias ScriptEvent.SkillTriggerEvent fun(id: 9041, names: {[1]: string, [2]: string})

--- 9044 `PressOnWorld`: a long press on the world (-1: the press ended without a target).
---@alias ScriptEvent.PressOnWorld fun(id: 9044, mark?: integer)

--- 9045 `LongPressCastle`: a castle was long-pressed (1) or let go (0).
---@alias ScriptEvent.LongPressCastle fun(id: 9045, uid: integer, flag: integer)

--- 9047 `ClickTerrainBegin`: a tap on the ground began: the screen point and the ground point.
---@alias ScriptEvent.ClickTerrainBegin fun(id: 9047, points: {[1]: Vector2, [2]: Vector3})

--- 9048 `MulTouchChange`: the number of fingers on the world changed.
---@alias ScriptEvent.MulTouchChange fun(id: 9048)

--- 9049 `OnClickMoreActor`: a tap hit several troops at once: the list of them.
---@alias ScriptEvent.OnClickMoreActor fun(id: 9049, troops: {[1]: LActor[]})

--- 9050 `OnCameraVisibleChange`: a camera was shown or hidden.
---@alias ScriptEvent.OnCameraVisibleChange fun(id: 9050, values: {[1]: Camera, [2]: boolean})

--- 9051 `OnLockBloom`: bloom was locked off by the quality settings.
---@alias ScriptEvent.OnLockBloom fun(id: 9051)

--- 9102 `SCENELODCHANGE`: the scene camera moved between detail levels: the progress and height,
--- both times 1000.
---@alias ScriptEvent.SCENELODCHANGE fun(id: 9102, progress: integer, height: integer)

--- 9104 `CASTLEOVERLARP`: a castle being placed can (1) or cannot (0) stand there.
---@alias ScriptEvent.CASTLEOVERLARP fun(id: 9104, castleId: integer, valid: integer)

--- 9105 `CASTLEVISIBLE`: castles came into or went out of view: their uids.
---@alias ScriptEvent.CASTLEVISIBLE fun(id: 9105, changes: {[1]: {states: integer[]}})

--- 9106 `LODCHANGE`: the world's detail level changed.
---@alias ScriptEvent.LODCHANGE fun(id: 9106, lodId: integer)

--- 9108 `CamReachLimitHeight`: the world camera reached its lowest (-1) or highest (1) height.
---@alias ScriptEvent.CamReachLimitHeight fun(id: 9108, edge: integer)

--- 9116 `CastleDelFromWorld`: a castle left the world.
---@alias ScriptEvent.CastleDelFromWorld fun(id: 9116, uid: integer)

--- 9118 `CastleArenaLoadFinish`: a castle's arena has loaded (the id twice).
---@alias ScriptEvent.CastleArenaLoadFinish fun(id: 9118, castleId: integer, castleId2: integer)

--- 9119 `CastleDrag`: a castle is being dragged.
---@alias ScriptEvent.CastleDrag fun(id: 9119, castleId: integer)

--- 9120 `SpwanAnimActorAi`: a map animal appeared: its hash, the actor, its radius and where it
--- stands.
---@alias ScriptEvent.SpwanAnimActorAi fun(id: 9120, values: {[1]: integer, [2]: Object, [3]: number, [4]: Vector3})

--- 9121 `DeleteAnimActorAi`: a map animal went away.
---@alias ScriptEvent.DeleteAnimActorAi fun(id: 9121, hash: integer)

--- 9130 `EmptyActorSpwans`: placeholder actors came into view, one table each, in one list.
---@alias ScriptEvent.EmptyActorSpwans fun(id: 9130, ...: {UserData: string, Position: Vector3, RepeatCount: integer})

--- 9131 `EmptyActorDeletes`: placeholder actors went out of view, one table each, in one list.
---@alias ScriptEvent.EmptyActorDeletes fun(id: 9131, ...: {UserData: string, Position: Vector3, RepeatCount: integer})

--- 9133 `EmptyActorSpwan`: a high-priority placeholder actor was shown: its user data and position.
---@alias ScriptEvent.EmptyActorSpwan fun(id: 9133, values: {[1]: string, [2]: Vector3})

--- 9134 `EmptyActorDelete`: a high-priority placeholder actor went away.
---@alias ScriptEvent.EmptyActorDelete fun(id: 9134, userData: {[1]: string})

--- 9150 `OnLoginSucceed`: the platform login succeeded.
---@alias ScriptEvent.OnLoginSucceed fun(id: 9150)

--- 9151 `OnLoginFail`: the platform login failed.
---@alias ScriptEvent.OnLoginFail fun(id: 9151)

--- 9152 `OnQueriedProduct`: the product query is done; the products as the platform reports them.
---@alias ScriptEvent.OnQueriedProduct fun(id: 9152, products?: {[1]: string})

--- 9153 `OnQueriedProductFailed`: the product query failed.
---@alias ScriptEvent.OnQueriedProductFailed fun(id: 9153)

--- 9154 `OnSDKPaySuccess`: a payment succeeded: the platform's parameter text.
---@alias ScriptEvent.OnSDKPaySuccess fun(id: 9154, params: {[1]: string})

--- 9155 `OnSDKPayFail`: a payment failed: the error code.
---@alias ScriptEvent.OnSDKPayFail fun(id: 9155, code: {[1]: string})

--- 9156 `OnRecWebRequest`: a web request or zip download the scripts asked for has finished: its
--- code, success, and for requests the text and the user data.
---@alias ScriptEvent.OnRecWebRequest fun(id: 9156, result: {[1]: integer, [2]: boolean, [3]: string?, [4]: any})

--- 9157 `OnAppPause`: the application was paused (true) or resumed (false).
---@alias ScriptEvent.OnAppPause fun(id: 9157, paused: {[1]: boolean})

--- 9158 `OnAppQuit`: the application quits.
---@alias ScriptEvent.OnAppQuit fun(id: 9158)

--- 9159 `OnClickBtnReturn`: the device's back button.
---@alias ScriptEvent.OnClickBtnReturn fun(id: 9159)

--- 9160 `OnRecDevToken`: the push-notification token.
---@alias ScriptEvent.OnRecDevToken fun(id: 9160, token: {[1]: string})

--- 9164 `OnZEBNetStateChange`: the chat connection changed state.
---@alias ScriptEvent.OnZEBNetStateChange fun(id: 9164, state: integer)

--- 9165 `OnZEBPushMsg`: one whole chat message, as bytes.
---@alias ScriptEvent.OnZEBPushMsg fun(id: 9165, message: string)

--- 9166 `OnCustomerServiceNotify`: a customer-service notification.
---@alias ScriptEvent.OnCustomerServiceNotify fun(id: 9166, kind: integer)

--- 9167 `OnGetGalleryImg`: a picture was picked from the photo gallery.
---@alias ScriptEvent.OnGetGalleryImg fun(id: 9167, picked: {[1]: Texture})

--- 9168 `OnGetGalleryPermission`: the gallery permission was answered.
---@alias ScriptEvent.OnGetGalleryPermission fun(id: 9168, answer: integer)

--- 9169 `OnFileUploadedBySDK`: a file upload finished: success and the text.
---@alias ScriptEvent.OnFileUploadedBySDK fun(id: 9169, result: {[1]: boolean, [2]: string})

--- 9170 `OnFileUploadProgress`: file upload progress.
---@alias ScriptEvent.OnFileUploadProgress fun(id: 9170, progress: {[1]: number, [2]: string})

--- 9171 `OnSDKInitFail`: the platform SDK failed to start when login was asked.
---@alias ScriptEvent.OnSDKInitFail fun(id: 9171, code: {[1]: string})

--- 9172 `OnSDKShowPupLoginFail`: the platform's login pop-up failed.
---@alias ScriptEvent.OnSDKShowPupLoginFail fun(id: 9172)

--- 9173 `OnSDKGetStoreCountryCode`: the store's country code.
---@alias ScriptEvent.OnSDKGetStoreCountryCode fun(id: 9173, code: {[1]: string})

--- 9174 `OnFileUploadedBySDKWithPath`: a file upload finished, with its path.
---@alias ScriptEvent.OnFileUploadedBySDKWithPath fun(id: 9174, result: {[1]: boolean, [2]: string, [3]: string})

--- 9175 `OnGetGalleryImgPath`: the path of a picture picked from the gallery.
---@alias ScriptEvent.OnGetGalleryImgPath fun(id: 9175, path: {[1]: string})

--- 9176 `OnGameCenterInit`: the platform's game service is ready.
---@alias ScriptEvent.OnGameCenterInit fun(id: 9176)

--- 9300 `TweenFinish`: a panel's tween group finished: the panel id and the group, as text.
---@alias ScriptEvent.TweenFinish fun(id: 9300, ids: {[1]: string, [2]: string})

--- 9302 `CamReachLimitArea`: the guide's camera reached the edge of its area.
---@alias ScriptEvent.CamReachLimitArea fun(id: 9302)

--- 9410 `MiniMapClick`: the mini map was tapped.
---@alias ScriptEvent.MiniMapClick fun(id: 9410, at: {[1]: Vector2})

--- 9411 `MiniMapDrag`: the mini map is dragged: the finger in map units.
---@alias ScriptEvent.MiniMapDrag fun(id: 9411, x: integer, y: integer)

--- 9412 `MiniMapDragEnd`: a drag of the mini map ended.
---@alias ScriptEvent.MiniMapDragEnd fun(id: 9412, at: {[1]: Vector2})

--- 9500 `DownloadDLCFail`: a downloadable-content download failed.
---@alias ScriptEvent.DownloadDLCFail fun(id: 9500, label: {[1]: string})

--- 9501 `DownloadDLCSuccess`: a downloadable-content download finished.
---@alias ScriptEvent.DownloadDLCSuccess fun(id: 9501, label: {[1]: string})

--- 9502 `DownloadDLCProcess`: downloadable-content progress: its label and the share done.
---@alias ScriptEvent.DownloadDLCProcess fun(id: 9502, progress: {[1]: string, [2]: number})

--- 9503 `BeginUptResVer`: the content is out of date: the update may begin.
---@alias ScriptEvent.BeginUptResVer fun(id: 9503)

--- 9504 `PatchStatesChange`: the content update moved to another step.
---@alias ScriptEvent.PatchStatesChange fun(id: 9504, state: integer)

--- 9505 `DownloadFilesState`: patch download state, in bytes and packages; sent right after 9506.
---@alias ScriptEvent.DownloadFilesState fun(id: 9505, downloaded: integer, total: integer, package: integer, packages: integer)

--- 9506 `DownloadFilesProgress`: patch progress: 1 while unzipping, else 0, and the share done.
---@alias ScriptEvent.DownloadFilesProgress fun(id: 9506, unzipping: number, progress: number)

--- 9507 `DownloadManifestFail`: the patch manifest or the version list could not be fetched: call
--- `retry` to try again.
---@alias ScriptEvent.DownloadManifestFail fun(id: 9507, retry: {[1]: fun()})

--- 9508 `DownloadFilesFail`: a content file failed to download: call `retry` to try again.
---@alias ScriptEvent.DownloadFilesFail fun(id: 9508, retry: {[1]: fun()})

--- 9509 `WebFileCheckFailed`: a downloaded content file failed its check: call `retry` to try
--- again.
---@alias ScriptEvent.WebFileCheckFailed fun(id: 9509, retry: {[1]: fun()})

--- 9550 `OnOrientationChange`: the screen turned.
---@alias ScriptEvent.OnOrientationChange fun(id: 9550)

--- 9551 `OnPlayAudioLayer`: a voice started (1) or ended (0) on an audio layer.
---@alias ScriptEvent.OnPlayAudioLayer fun(id: 9551, layer: integer, starts: integer)

--- 9560 `OnUButtonClickEvent`: a button with a click report was tapped: the name of its object.
---@alias ScriptEvent.OnUButtonClickEvent fun(id: 9560, name: {[1]: string})

--- 9561 `CamDiveEvent`: the camera dives: the target height, whether it dives, and whether up.
---@alias ScriptEvent.CamDiveEvent fun(id: 9561, dive: {[1]: number, [2]: boolean, [3]: boolean})

--- 9580 `SetMultiTouchEvent`: multi-touch was switched on or off.
---@alias ScriptEvent.SetMultiTouchEvent fun(id: 9580)

--- 10000 `ShootingGameEvent`: the shooting game's map events: a list of the sub-code
--- (`Native.Velk.ShootingGame.ShootingGameEventKey`), the map-event node or nil, then the node's
--- values; the automatic-battle and melee notices send the sub-code alone, as an integer.
--- `ScriptEvent.ShootingGame.<key>` gives each sub-code's values.
---@alias ScriptEvent.ShootingGameEvent fun(id: 10000, values: {[1]: integer, [2]: Velk.ShootingGame.MapEventNode?, [3]: any}|integer)

--- 10001 `ShootingShowEvent`: the shooting game's screens: the sub-code
--- (`Native.Velk.ShootingGame.ShootingShowEventKey`) first, then its arguments, as integers, as
--- floats (the sub-code a float too) or as one list, as each sub-code is sent.
--- `ScriptEvent.ShootingShow.<key>` gives each sub-code's arguments.
---@alias ScriptEvent.ShootingShowEvent fun(id: 10001, subCode: integer|number|{[1]: integer, [2]: any}, ...: integer|number)

--- 10002 `ShootInitEvent`: a shooting level is ready.
---@alias ScriptEvent.ShootInitEvent fun(id: 10002)

--- 10003 `ShootExitEvent`: a shooting level is over.
---@alias ScriptEvent.ShootExitEvent fun(id: 10003)

--- 10004 `ShootBulletTime`: bullet time began (true) or ended.
---@alias ScriptEvent.ShootBulletTime fun(id: 10004, open: {[1]: boolean})

--- 10103 `OnSelectEndlessBlockLegion`: the endless land's selection changed: whether a block is
--- selected, and its place.
---@alias ScriptEvent.OnSelectEndlessBlockLegion fun(id: 10103, selection: {[1]: boolean, [2]: integer?})

--- 10104 `GameOverLoadEvent`: the frame rate stayed low: the game is overloaded.
---@alias ScriptEvent.GameOverLoadEvent fun(id: 10104)

--- 10105 `GameFpsNormalEvent`: the frame rate is normal again.
---@alias ScriptEvent.GameFpsNormalEvent fun(id: 10105)

--- 10201 `ShootMazeClickTile`: a maze tile was tapped: the maze and the tile (nil when none).
---@alias ScriptEvent.ShootMazeClickTile fun(id: 10201, values: {[1]: integer, [2]: Transform?})

--- 10202 `ShootMazeDrag`: the maze is dragged.
---@alias ScriptEvent.ShootMazeDrag fun(id: 10202, maze: number, deltaX: number)

--- 10203 `ShootMazeDragStart`: a drag of the maze began.
---@alias ScriptEvent.ShootMazeDragStart fun(id: 10203, maze: integer)

--- 10204 `ShootMazeDragEnd`: a drag of the maze ended.
---@alias ScriptEvent.ShootMazeDragEnd fun(id: 10204, maze: integer)

--- 10250 `CardBeginTouch`: a touch of the card mode began: the ground point, the block touched and
--- (world) the screen point.
---@alias ScriptEvent.CardBeginTouch fun(id: 10250, touch: {[1]: Vector3, [2]: SceneObject?, [3]: Vector2?})

--- 10251 `CardDragingTouch`: a touch of the card mode moves; (world) with whether it moves the
--- camera.
---@alias ScriptEvent.CardDragingTouch fun(id: 10251, touch: {[1]: Vector3, [2]: SceneObject?, [3]: Vector2?, [4]: boolean?})

--- 10252 `CardReleaseTouch`: a touch of the card mode ended after a move.
---@alias ScriptEvent.CardReleaseTouch fun(id: 10252, touch: {[1]: Vector3, [2]: SceneObject?, [3]: Vector2?})

--- 10253 `CardReleaseClick`: a tap of the card mode.
---@alias ScriptEvent.CardReleaseClick fun(id: 10253, touch: {[1]: Vector3, [2]: SceneObject?, [3]: Vector2})

--- 10301 `HomePersonPerspectivePress`: a press on the home in the player's view, at this screen
--- point.
---@alias ScriptEvent.HomePersonPerspectivePress fun(id: 10301, x: number, y: number)

--- 10302 `HomePersonPerspectiveDrag`: a drag on the home in the player's view.
---@alias ScriptEvent.HomePersonPerspectiveDrag fun(id: 10302, x: number, y: number)

--- 10303 `HomePersonPerspectiveRelease`: the press on the home ended.
---@alias ScriptEvent.HomePersonPerspectiveRelease fun(id: 10303)

--- 10304 `HomeClickBuilding`: a home building was tapped.
---@alias ScriptEvent.HomeClickBuilding fun(id: 10304, configId: integer)

--- 10305 `HomeCameraAreaUpdate`: the area the home camera shows.
---@alias ScriptEvent.HomeCameraAreaUpdate fun(id: 10305, minX: number, minY: number, maxX: number, maxY: number)

--- 10306 `HomeGlobalModelDrag`: a drag on the home seen from above.
---@alias ScriptEvent.HomeGlobalModelDrag fun(id: 10306, x: number, y: number)

--- 10307 `HomeGlobalModelRelease`: the drag on the home seen from above ended.
---@alias ScriptEvent.HomeGlobalModelRelease fun(id: 10307)

--- 10308 `HomeGameShearingTouchPos`: sheep shearing: a list of 1, the touched point and its normal;
--- or 0 alone when the touch missed.
---@alias ScriptEvent.HomeGameShearingTouchPos fun(id: 10308, touch: {[1]: integer, [2]: Vector3, [3]: Vector3}|integer)

--- 10309 `HomeGameFruitTouchGround`: a fruit reached the ground.
---@alias ScriptEvent.HomeGameFruitTouchGround fun(id: 10309)

--- 10310 `HomeAudioMainPlayerMove`: the home's player steps (for its sound).
---@alias ScriptEvent.HomeAudioMainPlayerMove fun(id: 10310)

--- 10311 `HomeClickTerrain`: the home's ground was tapped: the screen point and the ground point.
---@alias ScriptEvent.HomeClickTerrain fun(id: 10311, points: {[1]: Vector2, [2]: Vector3})

--- 10312 `HomeClickTerrainBegin`: a tap on the home's ground began.
---@alias ScriptEvent.HomeClickTerrainBegin fun(id: 10312, points: {[1]: Vector2, [2]: Vector3})

--- 10313 `HomeCurBaseCameraIsHomeCamera`: whether the current camera is the home's.
---@alias ScriptEvent.HomeCurBaseCameraIsHomeCamera fun(id: 10313, isHome: {[1]: boolean})

--- 10400 `UIBeginTouch`: a touch of a drag area began: the area's id and the screen point.
---@alias ScriptEvent.UIBeginTouch fun(id: 10400, touch: {[1]: integer, [2]: Vector2})

--- 10401 `UIDragingTouch`: a touch of a drag area moves.
---@alias ScriptEvent.UIDragingTouch fun(id: 10401, touch: {[1]: integer, [2]: Vector2})

--- 10402 `UIReleaseTouch`: a touch of a drag area ended.
---@alias ScriptEvent.UIReleaseTouch fun(id: 10402, touch: {[1]: integer, [2]: Vector2})

--- 10403 `UIPointerClick`: a tap area was tapped.
---@alias ScriptEvent.UIPointerClick fun(id: 10403, at: {[1]: Vector2})

--- 10501 `ChangeFrameRate`: the target frame rate changed.
---@alias ScriptEvent.ChangeFrameRate fun(id: 10501, rate: integer)

--- 9000 `SetLanguageKey`: named for the scripts; the client does not send it.
---@alias ScriptEvent.SetLanguageKey fun(id: 9000, ...: any)

--- 9003 `ArmMove`: named for the scripts; the client does not send it.
---@alias ScriptEvent.ArmMove fun(id: 9003, ...: any)

--- 9016 `ArmyHPPercentUpdate`: named for the scripts; the client does not send it.
---@alias ScriptEvent.ArmyHPPercentUpdate fun(id: 9016, ...: any)

--- 9018 `TapDownSelfArmy`: named for the scripts; the client does not send it.
---@alias ScriptEvent.TapDownSelfArmy fun(id: 9018, ...: any)

--- 9022 `ArmyHurtHP`: named for the scripts; the client does not send it.
---@alias ScriptEvent.ArmyHurtHP fun(id: 9022, ...: any)

--- 9026 `FightFail`: named for the scripts; the client does not send it.
---@alias ScriptEvent.FightFail fun(id: 9026, ...: any)

--- 9029 `FightStart`: named for the scripts; the client does not send it.
---@alias ScriptEvent.FightStart fun(id: 9029, ...: any)

--- 9030 `FightEnd`: named for the scripts; the client does not send it.
---@alias ScriptEvent.FightEnd fun(id: 9030, ...: any)

--- 9033 `CreatArm`: named for the scripts; the client does not send it.
---@alias ScriptEvent.CreatArm fun(id: 9033, ...: any)

--- 9042 `WorldFogBlockChange`: named for the scripts; the client does not send it.
---@alias ScriptEvent.WorldFogBlockChange fun(id: 9042, ...: any)

--- 9043 `WorldFogBlockClick`: named for the scripts; the client does not send it.
---@alias ScriptEvent.WorldFogBlockClick fun(id: 9043, ...: any)

--- 9046 `SetIsEditorToLua`: named for the scripts; the client does not send it.
---@alias ScriptEvent.SetIsEditorToLua fun(id: 9046, ...: any)

--- 9100 `ClickCityBuilding`: named for the scripts; the client does not send it.
---@alias ScriptEvent.ClickCityBuilding fun(id: 9100, ...: any)

--- 9101 `DragCityBuilding`: named for the scripts; the client does not send it.
---@alias ScriptEvent.DragCityBuilding fun(id: 9101, ...: any)

--- 9103 `CITYBUILDINGOVERLARP`: named for the scripts; the client does not send it.
---@alias ScriptEvent.CITYBUILDINGOVERLARP fun(id: 9103, ...: any)

--- 9107 `DragCityToNewPos`: named for the scripts; the client does not send it.
---@alias ScriptEvent.DragCityToNewPos fun(id: 9107, ...: any)

--- 9109 `WorldToExpandCity`: named for the scripts; the client does not send it.
---@alias ScriptEvent.WorldToExpandCity fun(id: 9109, ...: any)

--- 9110 `ExpandCityFinish`: named for the scripts; the client does not send it.
---@alias ScriptEvent.ExpandCityFinish fun(id: 9110, ...: any)

--- 9111 `shrinkCity`: named for the scripts; the client does not send it.
---@alias ScriptEvent.shrinkCity fun(id: 9111, ...: any)

--- 9112 `ShrinkCityFinishToWorld`: named for the scripts; the client does not send it.
---@alias ScriptEvent.ShrinkCityFinishToWorld fun(id: 9112, ...: any)

--- 9113 `OnCancelPlaceBuilding`: named for the scripts; the client does not send it.
---@alias ScriptEvent.OnCancelPlaceBuilding fun(id: 9113, ...: any)

--- 9114 `DragMultiBuildingsToNewPos`: named for the scripts; the client does not send it.
---@alias ScriptEvent.DragMultiBuildingsToNewPos fun(id: 9114, ...: any)

--- 9115 `SelectMultiBuildings`: named for the scripts; the client does not send it.
---@alias ScriptEvent.SelectMultiBuildings fun(id: 9115, ...: any)

--- 9117 `LODLOWFRECHANGE`: named for the scripts; the client does not send it.
---@alias ScriptEvent.LODLOWFRECHANGE fun(id: 9117, ...: any)

--- 9132 `EXPLORE_ACTOR`: named for the scripts; the client does not send it.
---@alias ScriptEvent.EXPLORE_ACTOR fun(id: 9132, ...: any)

--- 9163 `OnIosAttCB`: named for the scripts; the client does not send it.
---@alias ScriptEvent.OnIosAttCB fun(id: 9163, ...: any)

--- 9200 `GMEvent`: named for the scripts; the client does not send it.
---@alias ScriptEvent.GMEvent fun(id: 9200, ...: any)

--- 9201 `SetMapId3`: named for the scripts; the client does not send it.
---@alias ScriptEvent.SetMapId3 fun(id: 9201, ...: any)

--- 9301 `OnScreenScale`: named for the scripts; the client does not send it.
---@alias ScriptEvent.OnScreenScale fun(id: 9301, ...: any)

--- 9510 `DownloadSeasonWarmup`: named for the scripts; the client does not send it.
---@alias ScriptEvent.DownloadSeasonWarmup fun(id: 9510, ...: any)

--- 10101 `OnClickEndlessBlock`: named for the scripts; the client does not send it.
---@alias ScriptEvent.OnClickEndlessBlock fun(id: 10101, ...: any)

--- 10102 `OnChangeEndlessBlockLegion`: named for the scripts; the client does not send it.
---@alias ScriptEvent.OnChangeEndlessBlockLegion fun(id: 10102, ...: any)

-- The sub-codes of 10001 (`Native.Velk.ShootingGame.ShootingShowEventKey`), one alias each: the
-- sub-code comes first, as an integer, as a float among floats, or first in one list.

--- Sub-code 1 `ShootWeaponChange`.
---@alias ScriptEvent.ShootingShow.ShootWeaponChange fun(id: 10001, subCode: 1)

--- Sub-code 2 `ShootBulletChange`: isCur: boolean.
---@alias ScriptEvent.ShootingShow.ShootBulletChange fun(id: 10001, values: {[1]: 2, [2]: boolean})

--- Sub-code 3 `ShootTaskChange`.
---@alias ScriptEvent.ShootingShow.ShootTaskChange fun(id: 10001, subCode: 3)

--- Sub-code 4 `ShootStopAddBullet`.
---@alias ScriptEvent.ShootingShow.ShootStopAddBullet fun(id: 10001, subCode: 4)

--- Sub-code 5 `ShootAddBullet`.
---@alias ScriptEvent.ShootingShow.ShootAddBullet fun(id: 10001, subCode: number, timer: number)

--- Sub-code 6 `ShootHPChange`: id: integer, chaType: integer, hp: integer, maxhp: integer, hpHeight: number, hpWidth: number, shield: integer, notween: boolean.
---@alias ScriptEvent.ShootingShow.ShootHPChange fun(id: 10001, values: {[1]: 6, [2]: integer, [3]: integer, [4]: integer, [5]: integer, [6]: number, [7]: number, [8]: integer, [9]: boolean})

--- Sub-code 7 `BreakEvent`.
---@alias ScriptEvent.ShootingShow.BreakEvent fun(id: 10001, subCode: 7)

--- Sub-code 8 `ShowWeaponTitle`.
---@alias ScriptEvent.ShootingShow.ShowWeaponTitle fun(id: 10001, subCode: 8, type: integer, weaponId: integer, viewId: integer)

--- Sub-code 9 `GameFail`.
---@alias ScriptEvent.ShootingShow.GameFail fun(id: 10001, subCode: number, failType: number, waitTime: number)

--- Sub-code 10 `ShootHPRecover`.
---@alias ScriptEvent.ShootingShow.ShootHPRecover fun(id: 10001, subCode: 10, id: integer)

--- Sub-code 11 `TeamPlayerDie`.
---@alias ScriptEvent.ShootingShow.TeamPlayerDie fun(id: 10001, subCode: 11, heroId: integer)

--- Sub-code 12 `PowerPointChange`.
---@alias ScriptEvent.ShootingShow.PowerPointChange fun(id: 10001, subCode: number, level: number, levelProgress: number)

--- Sub-code 13 `ClickActiveEvent`.
---@alias ScriptEvent.ShootingShow.ClickActiveEvent fun(id: 10001, subCode: 13)

--- Sub-code 14 `GamePauseChange`.
---@alias ScriptEvent.ShootingShow.GamePauseChange fun(id: 10001, subCode: 14)

--- Sub-code 15 `EventStart`.
---@alias ScriptEvent.ShootingShow.EventStart fun(id: 10001, subCode: 15, eventId: integer)

--- Sub-code 16 `powerStorageProcess`.
---@alias ScriptEvent.ShootingShow.powerStorageProcess fun(id: 10001, subCode: number, value: number)

--- Sub-code 17 `closePowerStorage`.
---@alias ScriptEvent.ShootingShow.closePowerStorage fun(id: 10001, subCode: 17)

--- Sub-code 18 `ExpUpdate`.
---@alias ScriptEvent.ShootingShow.ExpUpdate fun(id: 10001, subCode: number, level: number, levelProgress: number)

--- Sub-code 19 `LevelUp`.
---@alias ScriptEvent.ShootingShow.LevelUp fun(id: 10001, subCode: number, level: number, levelProgress: number)

--- Sub-code 20 `PlayerResurrection`.
---@alias ScriptEvent.ShootingShow.PlayerResurrection fun(id: 10001, subCode: 20)

--- Sub-code 21 `GetChest`.
---@alias ScriptEvent.ShootingShow.GetChest fun(id: 10001, subCode: 21)

--- Sub-code 22 `UpdateKillCount`.
---@alias ScriptEvent.ShootingShow.UpdateKillCount fun(id: 10001, subCode: 22, count: integer)

-- The sub-codes of 10000 (`Native.Velk.ShootingGame.ShootingGameEventKey`), one alias each. A
-- map-event node sends one list: the sub-code, the node (the scripts complete it unless the
-- description says otherwise) and its parameters as the level gives them; the camera sends nil
-- for the node; two notices send the sub-code alone, as an integer.

--- Sub-code 1 `Talk`: a dialogue node: its line.
---@alias ScriptEvent.ShootingGame.Talk fun(id: 10000, values: {[1]: 1, [2]: Velk.ShootingGame.MapEventNode, [3]: any})

--- Sub-code 2 `Bubble`: a speech bubble over a character.
---@alias ScriptEvent.ShootingGame.Bubble fun(id: 10000, values: {[1]: 2, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any, [5]: any, [6]: any})

--- Sub-code 3 `OpenPanel`: open a panel: its name, and its parameter when it is 1 or more.
---@alias ScriptEvent.ShootingGame.OpenPanel fun(id: 10000, values: {[1]: 3, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: integer?})

--- Sub-code 4 `ShowProgressBar`: show a progress bar.
---@alias ScriptEvent.ShootingGame.ShowProgressBar fun(id: 10000, values: {[1]: 4, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any, [5]: any, [6]: any})

--- Sub-code 5 `StartNewTask`: a task starts: its id.
---@alias ScriptEvent.ShootingGame.StartNewTask fun(id: 10000, values: {[1]: 5, [2]: Velk.ShootingGame.MapEventNode, [3]: integer})

--- Sub-code 6 `UpdateTaskProgress`: a task moves on: its id and the amount.
---@alias ScriptEvent.ShootingGame.UpdateTaskProgress fun(id: 10000, values: {[1]: 6, [2]: Velk.ShootingGame.MapEventNode, [3]: integer, [4]: integer})

--- Sub-code 7 `PrepareActiveTrigger`: named for the scripts; the client does not send it.
---@alias ScriptEvent.ShootingGame.PrepareActiveTrigger fun(id: 10000, ...: any)

--- Sub-code 8 `GetPartner`: a partner joins.
---@alias ScriptEvent.ShootingGame.GetPartner fun(id: 10000, values: {[1]: 8, [2]: Velk.ShootingGame.MapEventNode})

--- Sub-code 9 `ClosePanel`: close a panel; the node is complete.
---@alias ScriptEvent.ShootingGame.ClosePanel fun(id: 10000, values: {[1]: 9, [2]: Velk.ShootingGame.MapEventNode, [3]: any})

--- Sub-code 10 `HeadState`: show a state over a character's head; the node is complete.
---@alias ScriptEvent.ShootingGame.HeadState fun(id: 10000, values: {[1]: 10, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any, [5]: any, [6]: any})

--- Sub-code 11 `GetWeapon`: a weapon is offered: its id.
---@alias ScriptEvent.ShootingGame.GetWeapon fun(id: 10000, values: {[1]: 11, [2]: Velk.ShootingGame.MapEventNode, [3]: integer})

--- Sub-code 12 `GameSuccess`: the level is won.
---@alias ScriptEvent.ShootingGame.GameSuccess fun(id: 10000, values: {[1]: 12, [2]: Velk.ShootingGame.MapEventNode})

--- Sub-code 13 `DeleteObj`: a map object is deleted: the character's id and the object's.
---@alias ScriptEvent.ShootingGame.DeleteObj fun(id: 10000, values: {[1]: 13, [2]: Velk.ShootingGame.MapEventNode, [3]: integer, [4]: integer})

--- Sub-code 14 `MapTips`: a tip on the map.
---@alias ScriptEvent.ShootingGame.MapTips fun(id: 10000, values: {[1]: 14, [2]: Velk.ShootingGame.MapEventNode, [3]: any})

--- Sub-code 15 `ChangePanelShow`: show or hide a panel.
---@alias ScriptEvent.ShootingGame.ChangePanelShow fun(id: 10000, values: {[1]: 15, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any})

--- Sub-code 16 `ShowClickArea`: show an area to tap.
---@alias ScriptEvent.ShootingGame.ShowClickArea fun(id: 10000, values: {[1]: 16, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any, [5]: any, [6]: any})

--- Sub-code 17 `GetItem`: an item is got: its id and the count.
---@alias ScriptEvent.ShootingGame.GetItem fun(id: 10000, values: {[1]: 17, [2]: Velk.ShootingGame.MapEventNode, [3]: integer, [4]: integer})

--- Sub-code 18 `ShowWeaponInfo`: show a weapon's information.
---@alias ScriptEvent.ShootingGame.ShowWeaponInfo fun(id: 10000, values: {[1]: 18, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any, [5]: any, [6]: any, [7]: any})

--- Sub-code 19 `ShowMonsterInfo`: show a monster's information.
---@alias ScriptEvent.ShootingGame.ShowMonsterInfo fun(id: 10000, values: {[1]: 19, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any, [5]: any})

--- Sub-code 20 `ShootUpdateAutoBattle`: the automatic battle was switched.
---@alias ScriptEvent.ShootingGame.ShootUpdateAutoBattle fun(id: 10000, subCode: 20)

--- Sub-code 21 `ShowBossInfo`: the camera introduces a boss: its name and three skills.
---@alias ScriptEvent.ShootingGame.ShowBossInfo fun(id: 10000, values: {[1]: 21, [2]: nil, [3]: string, [4]: string, [5]: string, [6]: string})

--- Sub-code 22 `CloseBossInfo`: the boss introduction ends.
---@alias ScriptEvent.ShootingGame.CloseBossInfo fun(id: 10000, values: {[1]: 22})

--- Sub-code 23 `ChangeMainPanel`: show (true) or hide the main panel.
---@alias ScriptEvent.ShootingGame.ChangeMainPanel fun(id: 10000, values: {[1]: 23, [2]: nil, [3]: boolean})

--- Sub-code 24 `EffectFly`: an effect flies to the screen; the node is complete.
---@alias ScriptEvent.ShootingGame.EffectFly fun(id: 10000, values: {[1]: 24, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any, [5]: any, [6]: any})

--- Sub-code 25 `ClickShootMelee`: the melee button was tapped.
---@alias ScriptEvent.ShootingGame.ClickShootMelee fun(id: 10000, subCode: 25)

--- Sub-code 26 `EnterCollider`: a character entered a collider.
---@alias ScriptEvent.ShootingGame.EnterCollider fun(id: 10000, values: {[1]: 26, [2]: Velk.ShootingGame.MapEventNode, [3]: any, [4]: any})

--- Sub-code 27 `ReportEventPoint`: report a point of the level.
---@alias ScriptEvent.ShootingGame.ReportEventPoint fun(id: 10000, values: {[1]: 27, [2]: Velk.ShootingGame.MapEventNode, [3]: any})
