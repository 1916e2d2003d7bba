---@meta
-- The `drive` table that velk-drive gives a scenario, which runs as a coroutine in the game's script
-- state. Positions are in pixels from the bottom-left corner of the screen; every touch takes whole
-- frames, as on a phone.

---@class DriveStats
---@field frame integer
---@field time number
---@field errors integer errors logged so far
---@field scriptMemoryKb number
---@field objects integer live objects
---@field audioPeak number
---@field voices integer
---@field heapKb {scalableInUse: number, scalableHeld: number, cInUse: number, cHeld: number} the live bytes of each heap beside what it holds from the system

---@class Drive
drive = {}

--- Lets `count` frames pass (1 when left out).
---@param count? integer
function drive.frames(count) end

--- Waits for the login state, starts the game as the start screen's button would, and asserts that
--- the content was current (no update asked for) before the game began.
function drive.startGame() end

--- Lets frames pass until `predicate` is true; fails after `limit` frames (the drive's wait limit
--- when left out).
---@param predicate fun(): boolean
---@param limit? integer
function drive.wait(predicate, limit) end

---@return DriveStats
function drive.stats() end

--- The live objects by class; objects that were destroyed but are still owned somewhere count
--- under "(destroyed)".
---@return table<string, integer>
function drive.census() end

---@param path string
function drive.screenshot(path) end

--- Compares two screenshots taken so far: the share of pixels (0 to 1) whose colour moved by more
--- than a little, and the mean change of the colour channels (0 to 255).
---@param a string
---@param b string
---@param rect? integer[] { x, y, width, height } in screen pixels
---@return number share
---@return number meanChange
function drive.difference(a, b, rect) end

--- Runs `fn` as the scenario's stage `name`. After the scripts restart, the scenario starts again
--- in their new state and skips every stage up to and including the one that was running.
---@param name string
---@param fn fun()
function drive.stage(name, fn) end

--- Lets `count` more logged errors pass (1 when left out).
---@param count? integer
function drive.expectErrors(count) end

--- Errors whose text contains `text` are ones the game logs in its normal course: not counted.
---@param text string
function drive.allowErrors(text) end

--- Runs `code` in the game's own script state and returns its first result as text, or nil while
--- the scripts are down.
---@param code string
---@return string?
function drive.game(code) end

--- True once the game asked the application to quit.
---@return boolean
function drive.quitRequested() end

--- The dev server's ports.
---@return {content: integer, game: integer, chat: integer}
function drive.servers() end

---@param x number
---@param y number
---@param finger? integer 1 when left out
function drive.tap(x, y, finger) end

--- A finger that goes down and stays until `drive.touchUp`.
---@param x number
---@param y number
---@param finger? integer
function drive.touchDown(x, y, finger) end

--- A finger that `drive.touchDown` put down moves to (x, y).
---@param x number
---@param y number
---@param finger? integer
function drive.touchMove(x, y, finger) end

---@param x number
---@param y number
---@param finger? integer
function drive.touchUp(x, y, finger) end

---@param x number
---@param y number
---@param frames? integer 30 when left out
---@param finger? integer
function drive.longPress(x, y, frames, finger) end

---@param x1 number
---@param y1 number
---@param x2 number
---@param y2 number
---@param frames? integer 10 when left out
---@param finger? integer
function drive.drag(x1, y1, x2, y2, frames, finger) end

--- Two fingers about (cx, cy) that part (to > from) or close, over `frames` frames.
---@param cx number
---@param cy number
---@param from number
---@param to number
---@param frames? integer 10 when left out
function drive.pinch(cx, cy, from, to, frames) end

--- The mouse's wheel at (x, y): `notches` in each of `frames` frames (positive away from the user,
--- which zooms in).
---@param x number
---@param y number
---@param notches number
---@param frames? integer
function drive.wheel(x, y, notches, frames) end

---@param text string
function drive.type(text) end

--- Presses a key by name ("Return", "Escape", "F1", ...) for the next frame.
---@param name string
function drive.key(name) end

---@return integer width
---@return integer height
function drive.screen() end

--- Gives the screen a new size in pixels, as a turned phone or a resized window does.
---@param width integer
---@param height integer
function drive.resize(width, height) end
