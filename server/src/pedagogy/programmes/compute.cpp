// The figures of a programme, derived from the sessions that covered its items: each item's status,
// hours and sessions, the progress and the pacing (rules in RULES.md, Programmes).
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "common/errors.hpp"
#include "pedagogy/programmes/internal.hpp"
#include "pedagogy/programmes/programmes.hpp"

namespace norbela::pedagogy::programmes {
namespace {

// Read only to prove the programme exists and to supply its description; a missing row ends
// compute with notFound before any other query runs.
constexpr const char* kProgram = "SELECT id, description FROM subject_programs WHERE id = $1";
// Ordered by position then id. Children are appended to their parent while this order is scanned,
// so chapters and each chapter's items both come out in position order.
constexpr const char* kItems =
    "SELECT id, parent_id, title, expected_duration FROM program_items WHERE program_id = $1 ORDER BY position, id";
// Every (item, session) of the programme's coverage, with what the hours need.
constexpr const char* kCoverage =
    "SELECT spi.item_id, s.id, s.session_date, s.status, s.arrival_minute, s.departure_minute, "
    "s.scheduled_start_minute, s.scheduled_end_minute FROM session_program_items spi "
    "JOIN class_sessions s ON s.id = spi.session_id JOIN program_items i ON i.id = spi.item_id "
    "WHERE i.program_id = $1 ORDER BY s.session_date, s.id";

// One covering session, shared by every item it covered. Minutes are its whole length, which is
// later split evenly over its leaves.
struct Session {
    std::string date;
    bool completed = false;
    double minutes = 0;
    int leaves = 0;  // leaves of this programme it covered
};

// One programme item. children holds indexes into the nodes vector, not ids, and is filled only
// for items whose parent was loaded.
struct Node {
    std::int64_t id = 0;
    std::optional<std::int64_t> parent;
    std::string title;
    std::optional<std::int64_t> expected;
    std::vector<std::size_t> children;
    // Leaves only.
    std::set<std::int64_t> sessions;
    std::string status = "pending";
};

// Any status other than done or in_progress, pending included, maps to the pending label.
std::string statusLabel(const std::string& s) {
    if (s == "done") return "Traité";
    if (s == "in_progress") return "En cours";
    return "À traiter";
}

// Whole-number percentage, rounded to nearest with halves away from zero: 2 done of 3 gives 66.67,
// so 67. A zero or negative whole gives 0 instead of dividing.
std::int64_t percent(double part, double whole) {
    return whole > 0 ? static_cast<std::int64_t>(std::llround(100.0 * part / whole)) : 0;
}

json::array ids(const std::set<std::int64_t>& s) {
    json::array out;
    for (auto v : s) out.push_back(json::id(v));
    return out;
}

}  // namespace

// Rounds to hundredths first, then emits an integer when the result is whole: 90 minutes gives
// 1.5, 100 gives 1.67, and 120 gives the integer 2.
json::value hoursOf(double minutes) {
    double h = std::round(minutes / 60.0 * 100.0) / 100.0;
    if (h == std::floor(h)) return json::value(static_cast<std::int64_t>(h));
    return json::value(h);
}

// Compares the two percentages with a 10-point band: content 60 and budget 45 differ by 15, so
// ahead. A gap of exactly 10 stays on_track.
const char* pacingStatus(std::int64_t content, std::int64_t budget) {
    if (content - budget > 10) return "ahead";
    if (budget - content > 10) return "behind";
    return "on_track";
}

Computed compute(store::Connection& db, std::int64_t programId) {
    auto p = db.one(kProgram, {programId});
    if (!p) throw notFound("Programme introuvable.");
    std::vector<Node> nodes;
    std::map<std::int64_t, std::size_t> index;
    for (const auto& r : db.query(kItems, {programId}).rows) {
        Node n;
        n.id = r.integer(0);
        n.parent = r.optInteger(1);
        n.title = r.text(2);
        n.expected = r.optInteger(3);
        index[n.id] = nodes.size();
        nodes.push_back(std::move(n));
    }
    std::vector<std::size_t> chapters;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Items without a parent are chapters. An item whose parent id is not among this
        // programme's items joins no chapter, so it is in no leaf and no tree entry, though
        // itemCount still counts it.
        if (!nodes[i].parent) chapters.push_back(i);
        else if (auto it = index.find(*nodes[i].parent); it != index.end()) nodes[it->second].children.push_back(i);
    }
    // The leaves in reading order: each chapter's items, or the chapter itself when it has none.
    std::vector<std::size_t> leaves;
    for (auto c : chapters) {
        if (nodes[c].children.empty()) leaves.push_back(c);
        for (auto k : nodes[c].children) leaves.push_back(k);
    }

    std::map<std::int64_t, Session> sessions;
    for (const auto& r : db.query(kCoverage, {programId}).rows) {
        auto it = index.find(r.integer(0));
        // Skips coverage of an item that was not loaded with the programme.
        if (it == index.end()) continue;
        auto sid = r.integer(1);
        // Each row of the same session rewrites the same date, status and minutes, so only the
        // count of leaves accumulates across rows.
        auto& s = sessions[sid];
        s.date = r.text(2);
        s.completed = r.text(3) == "completed";
        auto arrival = r.optInteger(4), departure = r.optInteger(5);
        // Uses real attendance when both arrival and departure are set and departure is later,
        // else the scheduled span: arrival 480 and departure 570 give 90 minutes.
        s.minutes = (arrival && departure && *departure > *arrival) ? double(*departure - *arrival)
                                                                    : double(r.integer(7) - r.integer(6));
        // The insert result keeps a duplicate (item, session) pair from counting the session's
        // leaf twice.
        if (nodes[it->second].sessions.insert(sid).second) ++s.leaves;
    }

    // Status of each leaf: covered by no session -> pending; done once a later leaf was covered by a
    // session dated on or after its own last session (the class moved on), or, for the last leaf of the
    // programme, once a completed session covered it; otherwise in progress.
    std::string laterMax;  // latest date covering any leaf after the current one
    // Walks the leaves from last to first, so laterMax holds only dates of later leaves. Dates
    // compare as strings. Example: if leaf A was last covered on some date and a later leaf B was
    // covered on that same date or after, A is done.
    for (std::size_t k = leaves.size(); k-- > 0;) {
        auto& n = nodes[leaves[k]];
        std::string last;
        bool closedBySession = false;
        for (auto sid : n.sessions) {
            last = std::max(last, sessions[sid].date);
            closedBySession = closedBySession || sessions[sid].completed;
        }
        if (n.sessions.empty()) n.status = "pending";
        else if (!laterMax.empty() && laterMax >= last) n.status = "done";
        else if (k + 1 == leaves.size() && closedBySession) n.status = "done";
        else n.status = "in_progress";
        // laterMax is raised only after the status is set, so a leaf is never closed by its own
        // sessions. An uncovered leaf keeps last empty, so pending leaves never close earlier
        // ones.
        if (last > laterMax) laterMax = last;
    }

    // A leaf's real minutes are its share of each covering session: a 90-minute session that
    // covered 3 leaves of this programme adds 30 to each.
    auto leafMinutes = [&](const Node& n) {
        double m = 0;
        for (auto sid : n.sessions) m += sessions[sid].minutes / sessions[sid].leaves;
        return m;
    };

    Computed out;
    std::int64_t planned = 0;
    bool anyPlanned = false;
    double totalMinutes = 0;
    // The programme total counts each session's full minutes once, whereas chapter figures sum
    // leaf shares.
    for (const auto& [sid, s] : sessions) totalMinutes += s.minutes;
    json::array tree;
    for (auto c : chapters) {
        const auto& ch = nodes[c];
        // A chapter without items stands as its own single leaf, so its figures come from its own
        // coverage.
        std::vector<std::size_t> own = ch.children.empty() ? std::vector<std::size_t>{c} : ch.children;
        json::array children;
        std::set<std::int64_t> chSessions;
        double chMinutes = 0;
        std::int64_t done = 0;
        bool started = false;
        for (auto k : own) {
            const auto& n = nodes[k];
            double m = leafMinutes(n);
            chMinutes += m;
            chSessions.insert(n.sessions.begin(), n.sessions.end());
            if (n.status == "done") ++done;
            if (n.status != "pending") started = true;
            // A childless chapter's own figures go on the chapter entry, not into a child entry.
            if (k == c) continue;
            children.push_back(json::object{
                {"id", json::id(n.id)}, {"title", n.title}, {"isLeaf", true}, {"children", json::array{}},
                {"status", n.status}, {"statusLabel", statusLabel(n.status)},
                {"expectedDuration", n.expected ? json::value(*n.expected) : json::value(nullptr)},
                {"realHours", hoursOf(m)}, {"sessionCount", static_cast<std::int64_t>(n.sessions.size())},
                {"doneLeafCount", n.status == "done" ? 1 : 0}, {"leafCount", 1}, {"pacing", nullptr},
                {"coveringSessionIds", ids(n.sessions)}});
        }
        auto leafCount = static_cast<std::int64_t>(own.size());
        // All leaves done gives done, any covered leaf gives in_progress, else pending. A
        // childless chapter then takes its leaf's status directly.
        std::string status = done == leafCount ? "done" : started ? "in_progress" : "pending";
        if (ch.children.empty()) status = ch.status;
        json::value pacing = nullptr;
        // Pacing needs a positive planned duration and at least one covering session. Example: 10
        // planned hours and 450 real minutes consume 75%; 2 of 4 leaves done is 50%, 25 points
        // below, so behind.
        if (ch.expected && *ch.expected > 0 && !chSessions.empty()) {
            auto content = percent(double(done), double(leafCount));
            auto budget = percent(chMinutes, double(*ch.expected) * 60.0);
            pacing = json::object{{"status", pacingStatus(content, budget)}, {"realHours", hoursOf(chMinutes)},
                                  {"plannedHours", *ch.expected}, {"sessionCount", static_cast<std::int64_t>(chSessions.size())},
                                  {"contentDonePercent", content}, {"budgetConsumedPercent", budget}};
        }
        // planned sums chapter durations only. anyPlanned separates "no duration set", which is
        // reported as absent, from a set total.
        if (ch.expected) {
            planned += *ch.expected;
            anyPlanned = true;
        }
        tree.push_back(json::object{
            {"id", json::id(ch.id)}, {"title", ch.title}, {"isLeaf", ch.children.empty()}, {"children", std::move(children)},
            {"status", status}, {"statusLabel", statusLabel(status)},
            {"expectedDuration", ch.expected ? json::value(*ch.expected) : json::value(nullptr)},
            {"realHours", hoursOf(chMinutes)}, {"sessionCount", static_cast<std::int64_t>(chSessions.size())},
            {"doneLeafCount", done}, {"leafCount", leafCount}, {"pacing", std::move(pacing)},
            {"coveringSessionIds", ids(chSessions)}});
        out.doneLeafCount += done;
    }
    out.itemCount = static_cast<std::int64_t>(nodes.size());
    out.leafCount = static_cast<std::int64_t>(leaves.size());
    // Progress is done leaves over all leaves in reading order; with no leaves it is 0.
    out.progressPercent = percent(double(out.doneLeafCount), double(out.leafCount));
    out.sessionCount = static_cast<std::int64_t>(sessions.size());
    out.totalRealHours = hoursOf(totalMinutes);
    if (anyPlanned) out.totalExpectedDuration = planned;
    json::value pacing = nullptr;
    out.pacingStatus = nullptr;
    // Programme pacing uses the same 10-point band, comparing overall progress with total minutes
    // over planned hours. With nothing planned, both pacing and pacingStatus stay null.
    if (planned > 0) {
        auto budget = percent(totalMinutes, double(planned) * 60.0);
        const char* status = pacingStatus(out.progressPercent, budget);
        pacing = json::object{{"status", status}, {"realHours", hoursOf(totalMinutes)}, {"plannedHours", planned},
                              {"sessionCount", out.sessionCount}, {"contentDonePercent", out.progressPercent},
                              {"budgetConsumedPercent", budget}};
        out.pacingStatus = status;
    }
    out.program = json::object{{"id", json::id(programId)},
                               {"description", json::textOrNull(p->optText(1))},
                               {"items", std::move(tree)},
                               {"progressPercent", out.progressPercent},
                               {"doneLeafCount", out.doneLeafCount},
                               {"leafCount", out.leafCount},
                               {"pacing", std::move(pacing)}};
    return out;
}

// Keeps only the answer and drops the summary figures.
json::object programJson(store::Connection& db, std::int64_t programId) { return compute(db, programId).program; }

}  // namespace norbela::pedagogy::programmes
