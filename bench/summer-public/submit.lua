-- Submits the public summer registration form, one new child per request (names made unique by the
-- thread and a counter, so that no submission meets an existing registration of the same child).
local counter = 0
local thread_id = 0
local threads = {}

function setup(thread)
  thread_id = thread_id + 1
  thread:set("id", thread_id)
  table.insert(threads, thread)
end

local boundary = "----norbela-bench"
local classroom = os.getenv("BENCH_CLASSROOM")
local run = os.getenv("BENCH_RUN") or "run"

local function part(name, value)
  return "--" .. boundary .. "\r\nContent-Disposition: form-data; name=\"" .. name .. "\"\r\n\r\n" .. value .. "\r\n"
end

function request()
  counter = counter + 1
  local body = part("lastname", "Banc" .. run) .. part("firstname", "Enfant" .. id .. "x" .. counter) ..
    part("summerClassroomId", classroom) .. part("parentLastname", "Parent") ..
    part("parentFirstname", "Banc") .. part("parentPhone", "97000000") .. "--" .. boundary .. "--\r\n"
  return wrk.format("POST", nil, { ["Content-Type"] = "multipart/form-data; boundary=" .. boundary }, body)
end

created, refused = 0, 0
function response(status)
  if status == 201 then created = created + 1 else refused = refused + 1 end
end

function done()
  local c, r = 0, 0
  for _, t in ipairs(threads) do
    c = c + t:get("created")
    r = r + t:get("refused")
  end
  io.write(string.format("CREATED %d REFUSED %d\n", c, r))
end
