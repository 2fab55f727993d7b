-- Reads the paths of BENCH_PATHS (comma-separated) in turn, with the bearer token of BENCH_TOKEN.
local paths = {}
local counter = 0

function init(args)
  for p in string.gmatch(os.getenv("BENCH_PATHS") or "", "[^,]+") do table.insert(paths, p) end
end

request = function()
  counter = counter + 1
  local headers = { ["Authorization"] = "Bearer " .. os.getenv("BENCH_TOKEN"), ["Accept"] = "application/json" }
  return wrk.format("GET", paths[(counter % #paths) + 1], headers)
end
