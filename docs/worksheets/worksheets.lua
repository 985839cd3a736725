-- The worksheets' numbers and page breaks, for pandoc.
--
-- Every number that Ondulix shows stands once, in readings.tsv beside this
-- filter; the sheets name it by its key, TASK/APERTURE/D/LAMBDA/FEATURE/QUANTITY
-- (M1/slit/0,1/500/minimum 1/angle):
--   [KEY]{.wert}               the field's text for that reading
--   [KEY]{.lambda}             the wavelength in nm that the reading's angle gives
--   [KEY]{.durchmesser}        the diameter in mm that the reading's angle gives
--   [APERTURE/D/LAMBDA/FEATURE]{.formel}
--                              the angle in degrees by the textbook's formula
--   [BAR/PROPERTY]{.schieber}  a scroll bar's minimum, maximum, singleStep or
--                              pageStep (ScrollBar2/maximum) as its field shows
--                              it, from the window's design, ui/Unit1.ui
--   ::: {.ablesungen task="M1"}
--   :::                        a table of every reading of a task
--   ::: seitenumbruch
--   :::                        a page break, in every format
-- A key without its row, a row that no sheet uses (checked over all sheets by
-- the test that reads them) or a value not yet read stops the build.

local function fail(message)
  io.stderr:write('worksheets.lua: ' .. message .. '\n')
  os.exit(1)
end

local here = PANDOC_SCRIPT_FILE:match('^(.*)/[^/]*$') or '.'

-- sin(alpha) = c * lambda / D: c from the zeros and extremes of sin v / v
-- and 2 J1(v) / v, divided by pi, as the sheets state them.
local constants = {
  slit = { ['minimum 1'] = 1, ['minimum 2'] = 2, ['side maximum 1'] = 1.43, ['side maximum 2'] = 2.46 },
  circle = { ['minimum 1'] = 1.22, ['minimum 2'] = 2.23, ['side maximum 1'] = 1.63, ['side maximum 2'] = 2.68 },
}
local apertureNames = { slit = 'Spaltblende', circle = 'Kreisblende' }
local featureNames = {
  ['minimum 1'] = '1.\u{a0}Minimum', ['minimum 2'] = '2.\u{a0}Minimum',
  ['side maximum 1'] = '1.\u{a0}Nebenmaximum', ['side maximum 2'] = '2.\u{a0}Nebenmaximum',
}
local featureOrder = { 'minimum 1', 'side maximum 1', 'minimum 2', 'side maximum 2' }

local readings, order = {}, {}
do
  local file = io.open(here .. '/readings.tsv', 'r') or fail('cannot read readings.tsv')
  local header = file:read('l')
  if header ~= 'task\taperture\tdiameter_mm\twavelength_nm\tfeature\tquantity\tvalue' then
    fail('readings.tsv does not start with its header')
  end
  for line in file:lines() do
    if line ~= '' then
      local cells = {}
      for cell in (line .. '\t'):gmatch('([^\t]*)\t') do cells[#cells + 1] = cell end
      if #cells ~= 7 then fail('readings.tsv: not seven cells: ' .. line) end
      local key = table.concat(cells, '/', 1, 6)
      if readings[key] then fail('readings.tsv repeats ' .. key) end
      if cells[7] == '' or cells[7] == '?' then fail('readings.tsv: no value read for ' .. key) end
      readings[key] = {
        task = cells[1], aperture = cells[2], diameter = cells[3], wavelength = cells[4],
        feature = cells[5], quantity = cells[6], value = cells[7],
      }
      order[#order + 1] = key
    end
  end
  file:close()
end

-- The window's design, for its scroll bars' ranges and steps.
local design
do
  local file = io.open(here .. '/../../ui/Unit1.ui', 'r') or fail('cannot read ui/Unit1.ui')
  design = file:read('a')
  file:close()
end
-- A property of a scroll bar in ui/Unit1.ui, as the text of its field: the
-- bar's number times its displayScale, with the decimals that scale has and
-- no trailing zeros (ScrollBar1/maximum: 300 µm, „0,3“).
local function scrollBarText(key)
  local bar, property = key:match('^(ScrollBar%d)/(%a+)$')
  if not property then fail('not BAR/PROPERTY: ' .. key) end
  local start = design:find('name="' .. bar .. '"', 1, true) or fail('ui/Unit1.ui has no ' .. bar)
  local widget = design:sub(start, (design:find('<widget ', start, true) or 0) - 1)
  local value = widget:match('<property name="' .. property .. '"[^>]*>%s*<number>(%-?%d+)</number>')
    or fail('ui/Unit1.ui: ' .. bar .. ' has no ' .. property)
  local scale = widget:match('<property name="displayScale"[^>]*>%s*<double>([^<]*)</double>') or '1'
  local decimals = #(scale:match('%.(%d*)$') or '')
  local text = string.format('%.' .. decimals .. 'f', tonumber(value) * tonumber(scale))
  if decimals > 0 then text = text:gsub('0+$', ''):gsub('%.$', '') end
  return (text:gsub('%.', ','))
end

local function number(text) -- German decimal text to a number
  return tonumber((text:gsub(',', '.'))) or fail('not a number: ' .. text)
end
local function german(value, decimals)
  return (string.format('%.' .. decimals .. 'f', value):gsub('%.', ','))
end
local function reading(key)
  return readings[key] or fail('no reading ' .. key .. ' in readings.tsv')
end
local function constant(aperture, feature)
  local c = (constants[aperture] or {})[feature]
  return c or fail('no formula for ' .. aperture .. ' ' .. feature)
end
-- The formula's angle in degrees for a D in mm and a lambda in nm.
local function formulaDegrees(aperture, diameter, wavelength, feature)
  local sine = constant(aperture, feature) * number(wavelength) * 1e-9 / (number(diameter) * 1e-3)
  return math.deg(math.asin(sine))
end
local function angleReading(key)
  local row = reading(key)
  if row.quantity ~= 'angle' then fail(key .. ' is no angle') end
  return row, math.sin(math.rad(number(row.value)))
end

local spans = {
  wert = function(key) return reading(key).value end,
  schieber = scrollBarText,
  formel = function(key)
    local aperture, diameter, wavelength, feature = key:match('^([^/]+)/([^/]+)/([^/]+)/([^/]+)$')
    if not feature then fail('not APERTURE/D/LAMBDA/FEATURE: ' .. key) end
    return german(formulaDegrees(aperture, diameter, wavelength, feature), 2)
  end,
  lambda = function(key)
    local row, sine = angleReading(key)
    return german(number(row.diameter) * 1e6 * sine / constant(row.aperture, row.feature), 0)
  end,
  durchmesser = function(key)
    local row, sine = angleReading(key)
    return german(constant(row.aperture, row.feature) * number(row.wavelength) * 1e-6 / sine, 3)
  end,
}

-- A formula or a unit with a slash, „1/D“, „1/mm“, „1/6 %“, is never split
-- after its slash: a word joiner (U+2060) follows the slash, which every
-- format keeps and no reader shows. The spaces inside a formula are fixed
-- ones in the source.
local wordJoiner = '\u{2060}'
function Str(str)
  local joined = str.text:gsub('(%S)/(%S)', '%1/' .. wordJoiner .. '%2')
  if joined ~= str.text then return pandoc.Str(joined) end
end

function Span(span)
  for class, compute in pairs(spans) do
    if span.classes:includes(class) then
      return pandoc.Str(compute((pandoc.utils.stringify(span.content):gsub(wordJoiner, ''))))
    end
  end
end

-- A task's readings as a table: a line for each aperture, setting and
-- feature, with the angle and intensity read and the formula's angle.
local function readingsTable(task)
  local lines, seen = {}, {}
  for _, key in ipairs(order) do
    local row = readings[key]
    local line = table.concat({ row.aperture, row.diameter, row.wavelength, row.feature }, '/')
    if row.task == task and not seen[line] then
      seen[line] = true
      lines[#lines + 1] = row
    end
  end
  if #lines == 0 then fail('no readings for task ' .. task) end
  local rank = {}
  for i, feature in ipairs(featureOrder) do rank[feature] = i end
  table.sort(lines, function(a, b)
    if a.aperture ~= b.aperture then return a.aperture == 'slit' end
    if a.diameter ~= b.diameter then return number(a.diameter) < number(b.diameter) end
    if a.wavelength ~= b.wavelength then return number(a.wavelength) < number(b.wavelength) end
    return rank[a.feature] < rank[b.feature]
  end)
  -- The columns: a setting that is the same on every line stands in the
  -- task's heading, not on each line; so does a quantity never read.
  local columns = {
    { 'Blende', ':--', function(row) return apertureNames[row.aperture] end },
    { 'D in mm', '--:', function(row) return row.diameter end },
    { 'λ in nm', '--:', function(row) return row.wavelength end },
    { 'Stelle', ':--', function(row) return featureNames[row.feature] end },
    { 'Winkel in Grad', '--:', function(row, angle) return angle and angle.value or '–' end },
    { 'nach Formel', '--:', function(row)
      return german(formulaDegrees(row.aperture, row.diameter, row.wavelength, row.feature), 2) end },
    { 'Intensität in Prozent', '--:', function(row, angle, intensity) return intensity and intensity.value or '–' end },
  }
  local cells = {}
  for i, row in ipairs(lines) do
    local prefix = table.concat({ task, row.aperture, row.diameter, row.wavelength, row.feature }, '/')
    cells[i] = {}
    for j, column in ipairs(columns) do
      cells[i][j] = column[3](row, readings[prefix .. '/angle'], readings[prefix .. '/intensity'])
    end
  end
  local shown = {}
  for j, column in ipairs(columns) do
    local varies, read = false, false
    for i = 1, #lines do
      varies = varies or cells[i][j] ~= cells[1][j]
      read = read or cells[i][j] ~= '–'
    end
    local setting = column[1] == 'D in mm' or column[1] == 'λ in nm'
    if read and (varies or not setting) then shown[#shown + 1] = j end
  end
  local function line(cell)
    local parts = {}
    for _, j in ipairs(shown) do parts[#parts + 1] = cell(j) end
    return '| ' .. table.concat(parts, ' | ') .. ' |'
  end
  local markdown = { line(function(j) return columns[j][1] end), line(function(j) return columns[j][2] end) }
  for i = 1, #lines do
    markdown[#markdown + 1] = line(function(j) return cells[i][j] end)
  end
  return pandoc.read(table.concat(markdown, '\n'), 'markdown').blocks
end

-- A page break: in ODT and DOCX an empty paragraph of the style Pagebreak,
-- which the reference documents define (office.py) to begin a new page.
local function pageBreak()
  if FORMAT:match('docx') then
    return pandoc.RawBlock('openxml', '<w:p><w:pPr><w:pStyle w:val="Pagebreak"/></w:pPr></w:p>')
  elseif FORMAT:match('odt') or FORMAT:match('opendocument') then
    return pandoc.RawBlock('opendocument', '<text:p text:style-name="Pagebreak"/>')
  elseif FORMAT:match('html') then
    return pandoc.RawBlock('html', '<div class="seitenumbruch"></div>')
  end
  return {}
end

function Div(div)
  if div.classes:includes('seitenumbruch') then
    return pageBreak()
  elseif div.classes:includes('ablesungen') then
    return readingsTable(div.attributes.task or fail('a table of readings without task'))
  end
end

-- A table's columns are at least as wide as their longest word, so that no
-- word is split in the ODT or the DOCX, which keep the widths given. The
-- widths the source gives (a pipe table's dashes) are kept as far as they
-- allow that; a table without them gets widths after its text. Widths are
-- parts of the text's width, 170 mm; a character is reckoned 2.6 mm wide
-- (11 points of Liberation Sans, bold, with room to spare), a cell's
-- padding and lines 5 mm. tests/worksheets_formats.py measures each word
-- with the font itself.
local textWidthMm, characterMm, paddingMm = 170, 2.6, 5

local function characters(text)
  return utf8.len((text:gsub(wordJoiner, ''))) or #text
end

local function columnTexts(tbl, column)
  local texts = {}
  local function rows(list)
    for _, row in ipairs(list) do
      local cell = row.cells[column]
      if cell then texts[#texts + 1] = pandoc.utils.stringify(cell.contents) end
    end
  end
  rows(tbl.head.rows)
  for _, body in ipairs(tbl.bodies) do
    rows(body.head)
    rows(body.body)
  end
  rows(tbl.foot.rows)
  return texts
end

local function fitColumns(tbl)
  local count = #tbl.colspecs
  local least, wanted, given = {}, {}, true
  for j = 1, count do
    local longestWord, longestText = 1, 1
    for _, text in ipairs(columnTexts(tbl, j)) do
      longestText = math.max(longestText, characters(text))
      for word in text:gmatch('[^ ]+') do longestWord = math.max(longestWord, characters(word)) end
    end
    least[j] = (longestWord * characterMm + paddingMm) / textWidthMm
    wanted[j] = (longestText * characterMm + paddingMm) / textWidthMm
    if type(tbl.colspecs[j][2]) ~= 'number' or tbl.colspecs[j][2] <= 0 then given = false end
  end
  local widths = {}
  for j = 1, count do widths[j] = given and tbl.colspecs[j][2] or wanted[j] end
  local total = 0
  for j = 1, count do total = total + widths[j] end
  if not given and total > 1 then
    for j = 1, count do widths[j] = widths[j] / total end
  end
  -- Each column raised to its longest word, the others giving what they
  -- have beyond theirs.
  local short, spare = 0, 0
  for j = 1, count do
    if widths[j] < least[j] then short = short + least[j] - widths[j] else spare = spare + widths[j] - least[j] end
  end
  if short > spare + 1e-9 then
    fail('a table\'s longest words do not fit beside each other: ' .. table.concat(columnTexts(tbl, 1), ', '))
  end
  for j = 1, count do
    if widths[j] < least[j] then
      widths[j] = least[j]
    elseif short > 0 then
      widths[j] = widths[j] - (widths[j] - least[j]) * short / spare
    end
  end
  for j = 1, count do tbl.colspecs[j] = { tbl.colspecs[j][1], widths[j] } end
  return tbl
end

-- A paragraph that leads in to a list, a table or a picture („So heißen die
-- Stellen der Kurve …:“, a heading in bold, any paragraph before a table)
-- stays on the page of what it introduces: in ODT and DOCX it has the
-- paragraph style Einleitung, which keeps it with the next (office.py), in
-- the PDF the class einleitung (druck.css).
local function leadsIn(block, following)
  if not following or (block.t ~= 'Para' and block.t ~= 'Plain') then return false end
  if not (following.t == 'BulletList' or following.t == 'OrderedList' or following.t == 'Table'
      or following.t == 'Figure') then
    return false
  end
  -- A table's is whatever paragraph stands right before it ("Lies dann ab
  -- und trage die Werte in die Tabelle ein."): the two belong together.
  if following.t == 'Table' then return true end
  local text = pandoc.utils.stringify(block)
  return text:match(':$') or (#block.content == 1 and block.content[1].t == 'Strong')
end

function Blocks(blocks)
  local result = pandoc.Blocks({})
  for i, block in ipairs(blocks) do
    if block.t == 'Table' then
      result:insert(fitColumns(block))
    elseif leadsIn(block, blocks[i + 1]) then
      if FORMAT:match('html') then
        result:insert(pandoc.Div({ block }, { class = 'einleitung' }))
      else
        result:insert(pandoc.Div({ block }, { ['custom-style'] = 'Einleitung' }))
      end
    else
      result:insert(block)
    end
  end
  return result
end
