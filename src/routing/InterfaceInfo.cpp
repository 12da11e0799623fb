/*
 * Works out what kind of interface a device name stands for by testing keywords in a fixed order,
 * where the first match decides. The name is lower-cased and split into words once, and both forms
 * go into NameTests, so a rule can ask for a substring or for a whole word. Short model codes use
 * the word tests, because two or three letters could turn up inside unrelated names. A name that
 * no rule matches is returned unchanged as the model of a generic interface.
 */
#include "routing/InterfaceInfo.h"

#include "routing/NameText.h"

namespace tarvik
{
namespace
{
bool holdsDigit (const juce::String& word)
{
    for (auto p = word.getCharPointer(); ! p.isEmpty(); ++p)
        if (nametext::isDigit (*p))
            return true;

    return false;
}

// The check for text is needed because containsOnly is true for an empty string.
bool onlyDigits (const juce::String& word)
{
    return word.isNotEmpty() && word.containsOnly ("0123456789");
}

struct NameTests
{
    juce::String lower;
    juce::StringArray words;

    bool contains (const char* text) const { return lower.contains (text); }

    // True when at least one candidate equals a complete word, including the joined words that
    // splitInterfaceWords appends. Candidates must be lower case, like the words they are compared
    // with.
    bool word (std::initializer_list<const char*> candidates) const
    {
        for (auto* candidate : candidates)
            if (words.contains (candidate))
                return true;

        return false;
    }
};

InterfaceInfo make (InterfaceKind kind, const juce::String& brand, const juce::String& model)
{
    return { kind, brand, model };
}

InterfaceInfo desk (const juce::String& brand, const juce::String& model)
{
    return make (InterfaceKind::desk, brand, model);
}

// The first candidate in list order wins. A word must match completely, so "tf5" passes over "tf"
// and gives "TF5". Without a known model the answer is the plain word "desk".
juce::String yamahaModel (const NameTests& name)
{
    for (auto* candidate : { "tf", "tf1", "tf3", "tf5", "ql", "ql1", "ql5", "cl", "cl1", "cl3", "cl5",
                             "dm3", "dm7", "rivage" })
    {
        if (name.word ({ candidate }))
            return juce::String (candidate) == "rivage" ? juce::String ("Rivage")
                                                        : juce::String (candidate).toUpperCase();
    }

    return "desk";
}
} // namespace

juce::String InterfaceInfo::displayName() const
{
    if (brand.isNotEmpty() && model.isNotEmpty())
        return brand + " " + model;

    return brand.isNotEmpty() ? brand : model;
}

juce::StringArray splitInterfaceWords (const juce::String& lowerName)
{
    juce::StringArray words;
    juce::String current;

    // The loop has no end condition because the terminating zero must pass through the body as
    // well: it acts as a separator and stores the last word before the break.
    for (auto p = lowerName.getCharPointer();; ++p)
    {
        const auto c = *p;

        if (c != 0 && nametext::isLetterOrDigit (c))
        {
            current += juce::String::charToString (c);
            continue;
        }

        if (current.isNotEmpty())
            words.add (current);

        current.clear();

        if (c == 0)
            break;
    }

    // The count is taken before joined words are appended, so these are never paired again. "ui 24
    // r" gives ui, 24, r and then ui24; 24 and r stay apart because r isn't a number.
    const auto count = words.size();

    for (int i = 0; i + 1 < count; ++i)
        if (! holdsDigit (words[i]) && onlyDigits (words[i + 1]))
            words.add (words[i] + words[i + 1]);

    return words;
}

bool hasModelWord (const juce::StringArray& words, const juce::String& prefix)
{
    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words.getReference (i);

        if (! word.startsWith (prefix))
            continue;

        // With the prefix "qu", "qu16" matches on the 1 after it, while "quad" doesn't and the
        // search goes on. A bare "qu" needs a following word such as "16".
        if (word.length() > prefix.length())
        {
            if (nametext::isDigit (word[prefix.length()]))
                return true;
        }
        else if (i + 1 < words.size() && nametext::isDigit (words[i + 1][0]))
        {
            return true;
        }
    }

    return false;
}

InterfaceInfo identifyInterface (const juce::String& deviceName)
{
    NameTests name;
    name.lower = nametext::lower (deviceName);
    name.words = splitInterfaceWords (name.lower);

    // The network and MADI rules come before the desks, so a name that holds both "dante" and a
    // desk's keyword is reported as a network.
    if (name.contains ("dante"))
        return make (InterfaceKind::network, {},
                     name.contains ("virtual") ? juce::String ("Dante Virtual Soundcard") : deviceName);

    if (name.contains ("soundgrid"))
        return make (InterfaceKind::network, "Waves", "SoundGrid");

    if (name.word ({ "madi", "madiface" }) || name.contains ("madi"))
        return make (InterfaceKind::madi, {}, deviceName);

    if (name.word ({ "sq", "sq5", "sq6", "sq7" }))
        return desk ("Allen & Heath", "SQ");

    if (name.word ({ "avantis" }))
        return desk ("Allen & Heath", "Avantis");

    if (name.word ({ "dlive" }))
        return desk ("Allen & Heath", "dLive");

    // The bare prefix is not enough here, unlike "sq" above; it needs a digit after it or one of
    // the two listed words.
    if (hasModelWord (name.words, "qu") || name.word ({ "qupac", "qusb" }))
        return desk ("Allen & Heath", "Qu");

    if (hasModelWord (name.words, "cq"))
        return desk ("Allen & Heath", "CQ");

    if (name.word ({ "wing" }))
        return desk ("Behringer", "WING");

    // The spellings with a hyphen or a space need substring tests: splitting "x-usb" gives x and
    // usb, which are not joined because usb isn't a number.
    if (name.word ({ "x32" }) || name.contains ("x-usb") || name.contains ("x usb") || name.contains ("x-live")
        || name.word ({ "xusb", "xlive" }))
        return desk ("Behringer", "X32");

    if (name.word ({ "m32", "m32r", "m32c", "dn32" }) || name.contains ("dn32"))
        return desk ("Midas", "M32");

    if (name.word ({ "xr18", "xr16", "xr12", "x18" }))
        return desk ("Behringer", "X Air");

    if (name.word ({ "mr18", "mr12" }))
        return desk ("Midas", "M Air");

    if (name.word ({ "hd96", "heritage" }))
        return desk ("Midas", "HD96");

    // The brand alone settles the model here, so this must stay below the rules for the same
    // brand's other models, which it would otherwise hide.
    if (name.contains ("midas"))
        return desk ("Midas", "M32");

    if (name.contains ("yamaha"))
        return desk ("Yamaha", yamahaModel (name));

    if (name.contains ("soundcraft") || name.word ({ "ui24", "ui24r", "ui16", "ui12" }))
        return desk ("Soundcraft", name.word ({ "ui24", "ui24r" }) ? "Ui24R" : "desk");

    if (name.contains ("studiolive"))
        return desk ("PreSonus", "StudioLive");

    if (name.contains ("digico"))
        return desk ("DiGiCo", "desk");

    // Passes on the name as the driver spelled it, not the lower-cased copy used for matching.
    return make (InterfaceKind::generic, {}, deviceName);
}

} // namespace tarvik
