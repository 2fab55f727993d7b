-- Records payments of 100 francs on the measured school's registrations, each with its own
-- idempotency key. Counts the answers by status.
local counter = 0
local threads = {}
local regs = {}

function setup(thread)
  thread:set("tid", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  for r in string.gmatch(os.getenv("BENCH_REGS") or "", "[^,]+") do table.insert(regs, r) end
  created, refused = 0, 0
end

request = function()
  counter = counter + 1
  local reg = regs[(counter % #regs) + 1]
  local headers = {
    ["Authorization"] = "Bearer " .. os.getenv("BENCH_TOKEN"),
    ["Content-Type"] = "application/json",
    ["X-Idempotency-Key"] = "bench-" .. os.getenv("BENCH_RUN") .. "-" .. tid .. "-" .. counter,
  }
  return wrk.format("POST", "/api/registrations/" .. reg .. "/payments", headers, '{"amount":100,"method":"cash"}')
end

response = function(status)
  if status == 201 then created = created + 1 else refused = refused + 1 end
end

done = function(summary, latency, requests)
  local c, r = 0, 0
  for _, t in ipairs(threads) do
    c = c + t:get("created")
    r = r + t:get("refused")
  end
  io.write(string.format("CREATED %d REFUSED %d\n", c, r))
end
