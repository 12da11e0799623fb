#include "platform/NamedEvent.h"

#include "platform/SteadyClock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace tarvik::platform
{
namespace
{
    constexpr size_t eventFileSize = 64;

    static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "the futex word must be a plain 32-bit word");
    static_assert (sizeof (std::atomic<std::uint32_t>) == sizeof (std::uint32_t));

    // Not FUTEX_PRIVATE_FLAG: the word lives in a mapping shared with another process.
    long futexWait (std::atomic<std::uint32_t>* word, std::uint32_t expected, const timespec* timeout) noexcept
    {
        return ::syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (word), FUTEX_WAIT, expected, timeout, nullptr, 0);
    }

    void futexWake (std::atomic<std::uint32_t>* word) noexcept
    {
        ::syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
    }

    juce::File eventFile (const juce::File& folder, const juce::String& name)
    {
        return folder.getChildFile (name + ".event");
    }
}

NamedEvent::NamedEvent (juce::String n, std::unique_ptr<SharedMemoryFile> f)
    : name (std::move (n)), file (std::move (f)), word (static_cast<std::atomic<std::uint32_t>*> (file->getData()))
{
}

bool NamedEvent::isValidName (const juce::String& candidate)
{
    return candidate.isNotEmpty() && candidate.length() <= 64
        && candidate.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
}

std::unique_ptr<NamedEvent> NamedEvent::create (const juce::File& folder, const juce::String& name, juce::String& error)
{
    if (! isValidName (name))
    {
        error = "The event name \"" + name + "\" is not a plain name.";
        return nullptr;
    }

    auto file = SharedMemoryFile::create (eventFile (folder, name), eventFileSize, error);
    return file != nullptr ? std::unique_ptr<NamedEvent> (new NamedEvent (name, std::move (file))) : nullptr;
}

std::unique_ptr<NamedEvent> NamedEvent::open (const juce::File& folder, const juce::String& name, juce::String& error)
{
    if (! isValidName (name))
    {
        error = "The event name \"" + name + "\" is not a plain name.";
        return nullptr;
    }

    auto file = SharedMemoryFile::open (eventFile (folder, name), eventFileSize, error);
    return file != nullptr ? std::unique_ptr<NamedEvent> (new NamedEvent (name, std::move (file))) : nullptr;
}

bool NamedEvent::wait (int timeoutMs) noexcept
{
    const auto deadline = timeoutMs < 0 ? INT64_MAX : steadyNanoseconds() + (std::int64_t) timeoutMs * 1000000;

    for (;;)
    {
        std::uint32_t set = 1;

        if (word->compare_exchange_strong (set, 0, std::memory_order_acq_rel))
            return true;

        if (timeoutMs < 0)
        {
            futexWait (word, 0, nullptr);
            continue;
        }

        const auto left = deadline - steadyNanoseconds();

        if (left <= 0)
            return false;

        const timespec timeout { (time_t) (left / 1000000000), (long) (left % 1000000000) };
        futexWait (word, 0, &timeout);
    }
}

void NamedEvent::signal() noexcept
{
    word->store (1, std::memory_order_release);
    futexWake (word);
}

void NamedEvent::reset() noexcept
{
    word->store (0, std::memory_order_release);
}

} // namespace tarvik::platform
