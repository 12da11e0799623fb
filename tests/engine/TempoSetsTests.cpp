/*
 * Checks that sets handed over for different children run independently, while those for one child
 * run one after another. FakeChildren supplies the calls: each records what it was given, and the
 * held child's call first signals answering and then blocks on letGo. The test waits for answering
 * before it queues more, so it knows that one set is already running and can no longer be
 * replaced.
 */
#include "engine/userkeys/TempoSets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tarvik
{
namespace
{

/** Sets that children would take, recorded as they run; a child can be
    held (as one that answers nothing) until it is let go. */
class FakeChildren
{
public:
    struct Taken
    {
        int child, index;
        double target;
        bool operator== (const Taken& other) const { return child == other.child && index == other.index && target == other.target; }
    };

    sandbox::SandboxedPlugin::ControlSetTo setFor (int child)
    {
        return [this, child] (int index, double target, bool, juce::String& text, int)
        {
            if (child == held)
            {
                answering.signal();
                letGo.wait (10000);
            }

            const std::scoped_lock l (lock);
            taken.push_back ({ child, index, target });
            text = juce::String (target);
            return true;
        };
    }

    std::vector<Taken> takenSoFar()
    {
        const std::scoped_lock l (lock);
        return taken;
    }

    int held = -1;
    // Both events are manual-reset, so letGo stays signalled and the held child's later calls pass
    // straight through the wait.
    juce::WaitableEvent answering { true }, letGo { true };

private:
    std::mutex lock;
    std::vector<Taken> taken;
};

// Only the address matters, as the child's identity; the array is static, so each n from 0 to 3
// gives the same distinct pointer on every call.
const void* childAt (int n) { static const char children[4] {}; return &children[n]; }

TEST (TempoSets, aBusyChildsSetsGoInTurnTheNewestOfAControlLastWhileAnotherChildIsNotHeldUp)
{
    FakeChildren children;
    children.held = 0;
    TempoSets sets;

    // Child 0 takes its first set and answers nothing; the rest wait their turn.
    sets.send (childAt (0), 0, 500.0, true, children.setFor (0));
    ASSERT_TRUE (children.answering.wait (5000));
    sets.send (childAt (0), 1, 120.0, false, children.setFor (0));
    sets.send (childAt (0), 0, 450.0, true, children.setFor (0));
    sets.send (childAt (0), 0, 400.0, true, children.setFor (0));
    // The running set of 500 still counts, beside 120 for control 1 and 400, which took the place
    // of 450 for control 0.
    EXPECT_EQ (sets.getNumPending(), 3) << "a waiting set gives way to a newer one for its control";

    sets.send (childAt (1), 0, 300.0, true, children.setFor (1));
    ASSERT_TRUE (test::pumpUntil ([&] { return children.takenSoFar().size() == 1; }));
    EXPECT_EQ (children.takenSoFar()[0], (FakeChildren::Taken { 1, 0, 300.0 })) << "another child's set is not held up";

    children.letGo.signal();
    ASSERT_TRUE (test::pumpUntil ([&] { return sets.getNumPending() == 0; }));
    EXPECT_EQ (children.takenSoFar(), (std::vector<FakeChildren::Taken> {
                                          { 1, 0, 300.0 }, { 0, 0, 500.0 }, { 0, 1, 120.0 }, { 0, 0, 400.0 } }));

    sets.send (childAt (0), 1, 90.0, false, {});
    EXPECT_EQ (sets.getNumPending(), 0) << "no call, no set";
}

} // namespace
} // namespace tarvik
