-- The look shared by every screen: colours and sizes in canvas units (1080 across).
local Color = Native.Color

local Style = {
  -- Colours.
  back = Color(0.07, 0.09, 0.14, 1),        -- behind the login and update screens
  dim = Color(0.02, 0.03, 0.06, 0.55),      -- over the world behind a panel
  card = Color(0.13, 0.16, 0.23, 0.97),
  cardTop = Color(0.18, 0.22, 0.31, 1),
  row = Color(0.17, 0.2, 0.28, 1),
  rowAlt = Color(0.15, 0.18, 0.25, 1),
  field = Color(0.05, 0.07, 0.11, 1),
  accent = Color(0.95, 0.72, 0.25, 1),      -- buttons, bars, highlights
  onAccent = Color(0.1, 0.08, 0.05, 1),     -- text on the accent
  selected = Color(0.26, 0.44, 0.78, 1),    -- a lit tab or tile
  danger = Color(0.82, 0.3, 0.27, 1),
  good = Color(0.42, 0.78, 0.45, 1),
  text = Color(0.93, 0.94, 0.97, 1),
  faint = Color(0.6, 0.64, 0.72, 1),

  -- Sizes.
  pad = 24,
  barHeight = 120,
  rowHeight = 128,
  buttonHeight = 120,
  titleSize = 52,
  textSize = 40,
  buttonSize = 44,
  smallSize = 30,

  -- Label alignments by the names the screens use.
  align = { left = "Left", center = "Center", right = "Right" },
}

return Style
