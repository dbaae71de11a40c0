// What the page view reports of a load, fed the engine's notices in the orders the engine gives them
// (including those it gives under load, where a load ends before its address is taken).
#include "platform/text/loadreport.h"

#include <gtest/gtest.h>
#include <variant>
#include <vector>

using namespace kv;

namespace {

// Drives a LoadReport through scripted runs of engine notices and checks which address, if any, it
// last reports as reached. Each Case lists the notices in the order they arrive. lastReached
// replays them on a fresh LoadReport and keeps the address of the latest Reached report, so a case
// with no Reached report yields an empty string. The table mixes plain loads, loads ended as
// interrupted before or after their address arrives, refused moves in between, error pages, user
// stops, and a load overtaken by the next accepted move.
const QUrl OLD(QStringLiteral("file:///pages/local.htm"));
const QUrl NEW(QStringLiteral("file:///pages/itself.htm"));
const QUrl FORM(QStringLiteral("http://127.0.0.1/form?a=b"));

// Each struct mirrors one notice and carries the arguments of the matching LoadReport call; the
// Event variant lets one vector hold them in arrival order.
struct Accepted {
    QUrl target;
};
struct Refused {
    QUrl target;
};
struct Finished {
    bool ok;
    QUrl shown;
};
struct Ended {
    QUrl target;
    bool interrupted;
    QUrl shown;
};
struct AddressChanged {
    QUrl shown;
};
using Event = std::variant<Accepted, Refused, Finished, Ended, AddressChanged>;

struct Case {
    const char* what;
    std::vector<Event> events;
    QString reached; // the last address reported reached; empty: none
};

QString lastReached(const std::vector<Event>& events) {
    LoadReport loads;
    QString reached;
    for (const Event& e : events) {
        // accepted and refused return nothing here, so for those events r stays
        // default-constructed; only Finished, Ended and AddressChanged can produce a Reached
        // report.
        LoadReport::Report r;
        if (auto* a = std::get_if<Accepted>(&e))
            loads.accepted(a->target);
        else if (std::get_if<Refused>(&e))
            loads.refused();
        else if (auto* f = std::get_if<Finished>(&e))
            r = loads.finished(f->ok, f->shown);
        else if (auto* n = std::get_if<Ended>(&e))
            r = loads.ended(n->target, n->interrupted, n->shown);
        else if (auto* c = std::get_if<AddressChanged>(&e))
            r = loads.addressChanged(c->shown);
        // Only a Reached report changes the result, and a later one replaces an earlier one;
        // reports of other kinds leave the last reached address in place.
        if (r.kind == LoadReport::Report::Reached) reached = r.address;
    }
    return reached;
}

TEST(LoadReportTest, APageIsReportedReachedExactlyWhenItIsShown) {
    // A failure with no error is told as Ended with interrupted true while the old address is
    // still shown; the page counts as reached once NEW is shown, whether in that Ended notice or
    // in a later AddressChanged. An Ended with interrupted false (error page, user stop), or a new
    // Accepted before the address comes, leaves nothing reached.
    const Case cases[] = {
        {"a plain load",
         {Accepted{NEW}, AddressChanged{NEW}, Finished{true, NEW}, Ended{NEW, false, NEW}},
         NEW.toString()},
        {"a load ended as failed, with no error, before its address came",
         {Accepted{NEW}, Finished{false, OLD}, Ended{NEW, true, OLD}, AddressChanged{NEW}},
         NEW.toString()},
        {"the same, its address come by the time the end is told",
         {Accepted{NEW}, Finished{false, OLD}, Ended{NEW, true, NEW}},
         NEW.toString()},
        {"the same, then the page's own form refused",
         {Accepted{NEW}, Finished{false, OLD}, Ended{NEW, true, OLD}, AddressChanged{NEW}, Refused{FORM},
          Finished{false, NEW}, Ended{FORM, false, NEW}},
         NEW.toString()},
        {"the page's own form refused while it loads, its load then ended as failed",
         {Accepted{NEW}, AddressChanged{NEW}, Refused{FORM}, Finished{false, NEW}, Ended{NEW, true, NEW}},
         NEW.toString()},
        {"an unreachable page: failed with its error, the error page's address",
         {Accepted{NEW}, Finished{false, OLD}, Ended{NEW, false, OLD}, AddressChanged{NEW}},
         {}},
        {"a load the user stopped", {Accepted{NEW}, Finished{false, OLD}, Ended{NEW, false, OLD}}, {}},
        {"a refused move only", {Refused{FORM}, Finished{false, OLD}, Ended{FORM, false, OLD}}, {}},
        {"an interrupted load overtaken by the next move",
         {Accepted{NEW}, Finished{false, OLD}, Ended{NEW, true, OLD}, Accepted{FORM}, AddressChanged{NEW}},
         {}},
        {"a refused move's end between a failed load and its account",
         {Accepted{NEW}, Finished{false, OLD}, Refused{FORM}, Finished{false, OLD}, Ended{FORM, false, OLD},
          Ended{NEW, true, OLD}, AddressChanged{NEW}},
         NEW.toString()},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT, so the trace labels each failure with its case's
        // description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lastReached(c.events), c.reached);
    }
}

} // namespace
