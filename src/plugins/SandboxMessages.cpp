#include "plugins/SandboxMessages.h"

#include <limits>

namespace tarvik::sandbox
{
namespace
{
    // Walks JUCE's value-tree stream form without building anything, with
    // every count checked against the bytes left and the nesting bounded.
    // JUCE's own reader trusts the counts (it reserves room for them and
    // recurses as deep as the data says), so a broken or hostile peer could
    // make it allocate gigabytes or overflow the stack.
    class MessageChecker
    {
    public:
        MessageChecker (const juce::MemoryBlock& block)
            : data (static_cast<const juce::uint8*> (block.getData())), size (block.getSize()) {}

        bool isWellFormed() { return tree (0) && position == size; }

    private:
        static constexpr int maxDepth = 32;

        size_t left() const noexcept { return size - position; }

        bool skip (size_t bytes)
        {
            if (bytes > left())
                return false;

            position += bytes;
            return true;
        }

        bool string (bool& empty)
        {
            for (auto start = position; position < size; ++position)
            {
                if (data[position] == 0)
                {
                    empty = position == start;
                    ++position;
                    return true;
                }
            }

            return false;
        }

        bool compressedInt (int& value)
        {
            if (left() < 1)
                return false;

            const auto sizeByte = data[position++];
            const auto bytes = (size_t) (sizeByte & 0x7f);

            if (bytes > 4 || bytes > left())
                return false;

            juce::uint32 number = 0;

            for (size_t i = 0; i < bytes; ++i)
                number |= (juce::uint32) data[position++] << (8 * i);

            if (number > (juce::uint32) std::numeric_limits<int>::max())
                return false;

            value = (sizeByte & 0x80) != 0 ? -(int) number : (int) number;
            return true;
        }

        bool count (int& value)
        {
            // Every counted item takes at least one byte.
            return compressedInt (value) && value >= 0 && (size_t) value <= left();
        }

        bool variant (int depth)
        {
            int bytes = 0;

            if (depth > maxDepth || ! compressedInt (bytes) || bytes < 0)
                return false;

            if (bytes == 0)
                return true;

            if (left() < 1)
                return false;

            switch (data[position++])
            {
                case 1:  return skip (4);            // int
                case 2:  case 3: return true;        // bools
                case 4:  case 6: return skip (8);    // double, int64
                case 7:                              // array
                {
                    int items = 0;

                    if (! count (items))
                        return false;

                    for (int i = 0; i < items; ++i)
                        if (! variant (depth + 1))
                            return false;

                    return true;
                }
                default: return skip ((size_t) bytes - 1); // string, binary, undefined
            }
        }

        bool tree (int depth)
        {
            bool empty = true;
            int properties = 0, children = 0;

            if (depth > maxDepth || ! string (empty) || empty || ! count (properties))
                return false;

            for (int i = 0; i < properties; ++i)
                if (! string (empty) || empty || ! variant (depth + 1))
                    return false;

            if (! count (children))
                return false;

            for (int i = 0; i < children; ++i)
                if (! tree (depth + 1))
                    return false;

            return true;
        }

        const juce::uint8* data;
        size_t size;
        size_t position = 0;
    };
}

bool isWellFormedMessage (const juce::MemoryBlock& block)
{
    return MessageChecker (block).isWellFormed();
}

bool isSandboxCommandLine (const juce::String& commandLine)
{
    // Only the host's own form, "--tarvik-sandbox:<pipe>" as one token, makes
    // a child: the word elsewhere (a file name, a folder) is not a request.
    const auto marker = juce::String ("--") + sandboxCommandWord + ":";
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " \t\r\n", "\"");

    for (const auto& token : tokens)
        if (token.unquoted().startsWith (marker))
            return true;

    return false;
}

juce::MemoryBlock writeMessage (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out (256);
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree readMessage (const juce::MemoryBlock& block)
{
    if (! isWellFormedMessage (block))
        return {};

    juce::MemoryInputStream in (block, false);
    return juce::ValueTree::readFromStream (in);
}

juce::ValueTree makeReply (const juce::ValueTree& request)
{
    juce::ValueTree reply (ids::reply);
    reply.setProperty (ids::id, request[ids::id], nullptr);
    return reply;
}

juce::String encodeState (const juce::MemoryBlock& state)
{
    return state.toBase64Encoding();
}

bool decodeState (const juce::String& text, juce::MemoryBlock& state)
{
    state.reset();
    return state.fromBase64Encoding (text);
}

juce::ValueTree descriptionToTree (const juce::PluginDescription& description)
{
    if (auto xml = description.createXml())
        return juce::ValueTree::fromXml (*xml);

    return {};
}

bool treeToDescription (const juce::ValueTree& tree, juce::PluginDescription& description)
{
    if (! tree.isValid())
        return false;

    auto xml = tree.createXml();
    return xml != nullptr && description.loadFromXml (*xml);
}

} // namespace tarvik::sandbox
