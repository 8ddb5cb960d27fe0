// Sections: creation and receivers; fields and archive; settings and stamps; layout and pages; markup and
// references; typewriter.
#include "engine/components/TextComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetChangedEvent.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/components/LiveObjects.h"
#include "engine/core/Archive.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Utf8.h"
#include "engine/data/AddressableStrings.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/TextKeyChangedEvent.h"
#include "engine/data/TextMarkup.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tvr
{
namespace
{
constexpr int32_t Tag(const char (&letters)[5])
{
    return MakeTypeID(letters);
}

const char* const kJustifications[] = {"Left", "Center", "Right"};
const char* const kAlignments[] = {"Top", "Middle", "Bottom"};
const int32_t kShownWhenOn[] = {1};

constexpr int32_t kTagSize = Tag("SIZE");
// A record of the current form has the size.
constexpr auto kCurrentForm = &RecordHolds<kTagSize>;

// Written only while the older effect is on, through the row MakeRow makes.
template <auto MakeRow, auto On, class Kind>
int WriteWhileOn(const Kind& kind, const SettingRow<Kind>& self, const SettingIO& io, int parent, int32_t tag)
{
    return kind.*On ? MakeRow(self.tag, {}).write(kind, self, io, parent, tag) : -1;
}

Handle<TextDatabase> CurrentDatabase(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid() || !root->GetTextDatabaseManager().Valid())
    {
        return Handle<TextDatabase>();
    }
    return root->GetTextDatabaseManager()->GetCurrentTextDatabase();
}

std::string EncodeUtf8(const std::vector<int32_t>& codes, size_t start)
{
    std::string out;
    for (size_t i = start; i < codes.size(); ++i)
    {
        if (codes[i] >= 0)
        {
            Utf8Append(out, static_cast<uint32_t>(codes[i]));
        }
    }
    return out;
}

std::vector<int32_t> DecodeUtf8(const std::string& text)
{
    const std::vector<uint32_t> decoded = Utf8DecodeAll(text.c_str(), text.size());
    std::vector<int32_t> codes;
    codes.reserve(decoded.size());
    for (uint32_t c : decoded)
    {
        codes.push_back(static_cast<int32_t>(c & 0x7FFFFFFFu));
    }
    return codes;
}

Color WordColor(const std::vector<int32_t>& word)
{
    if (TextMarkup::MatchCommand(word, "red", 0) && word.size() == 3)
    {
        return Color(1.0f, 0.0f, 0.0f, 1.0f);
    }
    if (TextMarkup::MatchCommand(word, "green", 0) && word.size() == 5)
    {
        return Color(0.0f, 1.0f, 0.0f, 1.0f);
    }
    return TextMarkup::ParseHexColor(word, 0);
}

// Keyword match of a whole word: the loose match, limited to words of the keyword's length.
bool IsWord(const std::vector<int32_t>& word, const char* keyword)
{
    return word.size() == std::strlen(keyword) && TextMarkup::MatchCommand(word, keyword, 0);
}

// References nest at most this deep, whatever names they use.
constexpr int kMaxReferenceDepth = 16;

void ResolveReferences(std::vector<int32_t>& text, std::vector<ValueReference>& values,
                       const Handle<GameObject>& object, int pool, std::vector<std::string>& expanding)
{
    TextMarkup::TokenList words;
    for (int i = 0; i < static_cast<int>(text.size());)
    {
        const int close = text[i] == '<' ? TextMarkup::ParseCommand(text, i, words, TextMarkup::kMaxCommandTokens) : -1;
        if (close < 0 || words.size() < 2 || !IsWord(words[0], TextMarkup::REFERENCE_COMMAND))
        {
            ++i;
            continue;
        }
        const std::string name = EncodeUtf8(words[1], 0);
        if (name.empty() || static_cast<int>(expanding.size()) >= kMaxReferenceDepth ||
            std::find(expanding.begin(), expanding.end(), name) != expanding.end())
        {
            // A reference back into itself stays as ordinary text.
            ++i;
            continue;
        }
        const std::string resolved = ResolveAddressableString(name.c_str(), object, pool, &values);
        std::string inserted = resolved;
        Handle<TextDatabase> database = CurrentDatabase(pool);
        if (database.Valid())
        {
            const char* stored = database->GetText(resolved.c_str());
            if (stored != nullptr && stored[0] != '\0')
            {
                inserted = stored;
            }
        }
        std::vector<int32_t> codes = DecodeUtf8(inserted);
        expanding.push_back(name);
        ResolveReferences(codes, values, object, pool, expanding);
        expanding.pop_back();
        text.erase(text.begin() + i, text.begin() + close + 1);
        text.insert(text.begin() + i, codes.begin(), codes.end());
        i += static_cast<int>(codes.size());
    }
}

bool IsControlCode(int code)
{
    return code == 10 || code == 12 || code == 23;
}
} // namespace

/* Creation and receivers */

void TextComponent::Init()
{
    ComponentKind::Init();
    const int pool = GetPool();
    mFontReceiver = Handle<FontChangedEventReceiver>(ObjectTracker::CreateObject<FontChangedEventReceiver>(pool));
    mTextKeyReceiver =
        Handle<TextKeyChangedEventReceiver>(ObjectTracker::CreateObject<TextKeyChangedEventReceiver>(pool));
    mTextKeyReceiver->componentIdentifier = GetUniqueID();
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (root.Valid() && root->GetEventManager().Valid())
    {
        root->GetEventManager()->Subscribe(Handle<EventManager::EventReceiver>(mTextKeyReceiver.Get()));
    }
}

void TextComponent::Shutdown()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
    if (mTextKeyReceiver.Valid())
    {
        mTextKeyReceiver->componentIdentifier = 0;
        if (events.Valid())
        {
            events->Unsubscribe(Handle<EventManager::EventReceiver>(mTextKeyReceiver.Get()));
        }
    }
    if (mFontReceiver.Valid())
    {
        if (events.Valid())
        {
            events->Unsubscribe(Handle<EventManager::EventReceiver>(mFontReceiver.Get()));
        }
        mFontReceiver->font.Clear();
    }
    mContextObject.Clear();
    ComponentKind::Shutdown();
}

uint64_t TextComponent::TextKeyChangedEventReceiver::GetEventIdentifier() const
{
    return TextKeyChangedEvent::kEventIdentifier;
}

Handle<TextComponent> TextComponent::BoxEventReceiver::Box() const
{
    // Found under the tracker's lock and used outside it: a box laying its text out creates objects.
    return FindLiveObject<TextComponent>(componentIdentifier);
}

void TextComponent::TextKeyChangedEventReceiver::ReceiveEvent(Handle<Event> event)
{
    if (!event.Valid() || event->GetEventIdentifier() != TextKeyChangedEvent::kEventIdentifier)
    {
        return;
    }
    const Handle<TextComponent> component = Box();
    if (!component.Valid())
    {
        return;
    }
    // A text set directly has no key to read again: re-reading the empty key would wipe it (a database
    // loading or switching announces every key).
    if (component->GetTextKey().empty())
    {
        return;
    }
    const auto* changed = static_cast<const TextKeyChangedEvent*>(event.Get());
    if (changed->mKey.Valid() && changed->mKey->CString()[0] != '\0' &&
        !changed->mKey->Equals(component->GetTextKey().c_str()))
    {
        return;
    }
    const std::string key = component->GetTextKey();
    component->SetTextKey(key.c_str());
}

uint64_t TextComponent::FontChangedEventReceiver::GetEventIdentifier() const
{
    return font.Valid() ? font.GetUniqueID() : 0;
}

void TextComponent::FontChangedEventReceiver::ReceiveEvent(Handle<Event>)
{
    const Handle<TextComponent> text = Box();
    if (text.Valid())
    {
        text->ProcessText();
    }
}

/* Fields and archive */

const SettingTable<TextComponent>& TextComponent::Settings()
{
    using Kind = TextComponent;
    using Row = SettingRow<Kind>;
    static constexpr auto kKeySoundPath = [](const Kind& kind) -> const char*
    { return kind.mKeySound.empty() ? nullptr : kind.mKeySound.c_str(); };
    static constexpr auto kLoadKeySound = [](Kind& kind, const char* path, const SettingIO&)
    {
        if (path[0] != '\0')
        {
            kind.mKeySound = path;
        }
    };
    static constexpr auto kEditKeySound = [](Kind& kind, const char* path, int) { kind.SetKeySound(path); };
    // Every plain setting is read only from a record of the current form (one with 'SIZE'); the row of the
    // older form reads its own. The font and the text key are read last, once what they lay out is read.
    static const Row rows[] = {
        // Shown first; its entry is the row 'TXFP' below.
        CustomSetting<Kind>(0)
            .ShownAs(Tag("TCFT"), "Font", FieldType::AssetReference)
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.text = kind.mFont.Valid() ? kind.mFont->GetPath() : nullptr; })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int pool)
                {
                    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(pool);
                    if (field.value.text == nullptr || field.value.text[0] == '\0' || !assets.Valid())
                    {
                        return;
                    }
                    const Handle<FontAsset> font = assets->LoadAsset<FontAsset>(field.value.text, true);
                    if (font.Valid())
                    {
                        kind.SetFont(font);
                    }
                }),
        // A short entry is the size 36.
        SettingMissingAs<&Kind::mFontSize, 36>(kTagSize)
            .ShownAs(Tag("TCSZ"), "Size", FieldType::Integer)
            .WrittenAt(0)
            .Reads(ReadInCurrentForm<kTagSize, &SettingMissingAs<&Kind::mFontSize, 36>>)
            .Applies([](Kind& kind, const Row&, const FieldInstance& field, int)
                     { kind.SetFontSize(field.value.integer); }),
        // Two floats; a missing or short entry keeps the box. Its two fields are taken together, below.
        CustomSetting<Kind>(Tag("TBOX"))
            .ShownAs(Tag("BOXX"), "Text Box Width", FieldType::Float)
            .WrittenAt(1)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                {
                    const float box[2] = {kind.mBoxSize.x, kind.mBoxSize.y};
                    return io.archive->AddValue(tag, parent, box);
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    float box[2] = {0.0f, 0.0f};
                    if (io.archive->FindChildIDByType(kTagSize, io.entry) >= 0 && io.archive->ReadValue(index, box))
                    {
                        kind.mBoxSize = Vector2(box[0], box[1]);
                    }
                })
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.number = kind.mBoxSize.x; }),
        CustomSetting<Kind>(0)
            .ShownAs(Tag("BOXY"), "Text Box Height", FieldType::Float)
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.number = kind.mBoxSize.y; })
            .Applies([](Kind& kind, const Row&, const FieldInstance& height, int)
                     { kind.SetTextBoxSize(Vector2((&height - 1)->value.number, height.value.number)); }),
        SettingOfForm<kCurrentForm, &Kind::mJustification>(Tag("JUST"))
            .ShownAs(Tag("TJST"), "Justification", FieldType::StringList)
            .ChoicesOf(kJustifications, 3)
            .WrittenAt(2),
        SettingOfForm<kCurrentForm, &Kind::mVerticalAlignment>(Tag("ALGN"))
            .ShownAs(Tag("TALG"), "Vertical Alignment", FieldType::StringList)
            .ChoicesOf(kAlignments, 3)
            .WrittenAt(3),
        SettingOfForm<kCurrentForm, &Kind::mPadding>(Tag("PADD"))
            .Shown("Padding", FieldType::Float)
            .WrittenAt(5)
            .Applies([](Kind& kind, const Row&, const FieldInstance& field, int)
                     { kind.SetPadding(field.value.number); }),
        // A missing entry is black.
        ColorSetting<&Kind::mTextColor>(Tag("COLR"), Color::WHITE)
            .ShownAs(Tag("TCCL"), "Text Color", FieldType::Color)
            .WrittenAt(12)
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (io.archive->FindChildIDByType(kTagSize, io.entry) >= 0 &&
                        !SettingCodec<Color>::Read(*io.archive, index, kind.mTextColor))
                    {
                        kind.mTextColor = Color::BLACK;
                    }
                })
            .Applies([](Kind& kind, const Row&, const FieldInstance& field, int)
                     { kind.SetDefaultColor(field.value.color); }),
        // A missing entry is off.
        SettingMissingAs<&Kind::mTypeOutText, false>(Tag("ANIM"), 1.0)
            .ShownAs(Tag("TCAN"), "Type Out Text", FieldType::Boolean)
            .WrittenAt(6)
            .Reads(ReadInCurrentForm<kTagSize, &SettingMissingAs<&Kind::mTypeOutText, false>>),
        // A missing entry is the literal 0.
        ZeroWhenMissingSetting<&Kind::mKeystrokeDelay>(Tag("SPED"), 0.1)
            .ShownAs(Tag("TCTS"), "Keystroke Delay", FieldType::Float)
            .When(Tag("TCAN"), kShownWhenOn)
            .WrittenAt(11)
            .Reads(ReadInCurrentForm<kTagSize, &ZeroWhenMissingSetting<&Kind::mKeystrokeDelay>>),
        SettingOfForm<kCurrentForm, &Kind::mCursorObject>(Tag("TCCO"))
            .Shown("Cursor Object", FieldType::ObjectReference)
            .When(Tag("TCAN"), kShownWhenOn)
            .WrittenAt(22),
        SettingOfForm<kCurrentForm, &Kind::mCursorBlinkDelay>(Tag("TCCD"), 0.4)
            .Shown("Cursor Blink Delay", FieldType::Float)
            .When(Tag("TCAN"), kShownWhenOn)
            .WrittenAt(23),
        LowBitFlagSetting<&Kind::mAllowTextInput>(Tag("TXED"))
            .Shown("Allow Text Input", FieldType::Boolean)
            .WrittenAt(25)
            .Reads(ReadInCurrentForm<kTagSize, &LowBitFlagSetting<&Kind::mAllowTextInput>>),
        LowBitFlagSetting<&Kind::mShrinkTextToFit>(Tag("TCSF"))
            .Shown("Shrink Text to Fit", FieldType::Boolean)
            .WrittenAt(26)
            .Reads(ReadInCurrentForm<kTagSize, &LowBitFlagSetting<&Kind::mShrinkTextToFit>>),
        SettingOfForm<kCurrentForm, &Kind::mMinimumFontSize>(Tag("TCMT"))
            .Shown("Minimum Font Size", FieldType::Integer)
            .When(Tag("TCSF"), kShownWhenOn)
            .WrittenAt(27),
        LowBitFlagSetting<&Kind::mFadeInText>(Tag("FADE"))
            .ShownAs(Tag("TFAD"), "Fade In Text", FieldType::Boolean)
            .WrittenAt(13)
            .Reads(ReadInCurrentForm<kTagSize, &LowBitFlagSetting<&Kind::mFadeInText>>),
        // A missing entry is the literal 0.
        ZeroWhenMissingSetting<&Kind::mFadeSpeed>(Tag("FSPD"), 0.1)
            .ShownAs(Tag("TFSD"), "Speed", FieldType::Float)
            .When(Tag("TFAD"), kShownWhenOn)
            .WrittenAt(14)
            .Reads(ReadInCurrentForm<kTagSize, &ZeroWhenMissingSetting<&Kind::mFadeSpeed>>),
        // The sound's path, or "none"; a missing, empty or "none" entry keeps the sound, in either form.
        AssetPathSetting<kKeySoundPath, kLoadKeySound, kEditKeySound>(Tag("TXKS"))
            .ShownAs(Tag("TCKS"), "Key Sound", FieldType::AssetReference)
            .WrittenAt(30),
        SettingOfForm<kCurrentForm, &Kind::mKeySoundLevel>(Tag("KSND"), 1.0)
            .Shown("Key Sound Level", FieldType::Float)
            .WrittenAt(24),

        /* Not shown: the typing state, and the outline and drop shadow of older documents (written only while
           on, moved into an outline component by the text processor). */
        SettingOfForm<kCurrentForm, &Kind::mCurrentPage>(Tag("PAGE")).WrittenAt(4),
        SettingOfForm<kCurrentForm, &Kind::mNextCharacter>(Tag("CHAR")).WrittenAt(7),
        SettingOfForm<kCurrentForm, &Kind::mCurrentStyle>(Tag("STYL")).WrittenAt(8),
        SettingOfForm<kCurrentForm, &Kind::mRevealedGlyphs>(Tag("CONT")).WrittenAt(9),
        SettingOfForm<kCurrentForm, &Kind::mRevealedBoldGlyphs>(Tag("BOLD")).WrittenAt(10),
        LowBitFlagSetting<&Kind::mLegacyShadowOn>(Tag("SHDW"))
            .WrittenAt(15)
            .Writes(WriteWhileOn<&LowBitFlagSetting<&Kind::mLegacyShadowOn>, &Kind::mLegacyShadowOn>)
            .Reads(ReadInCurrentForm<kTagSize, &LowBitFlagSetting<&Kind::mLegacyShadowOn>>),
        ColorSetting<&Kind::mLegacyShadowColor>(Tag("SCLR"), Color::BLACK)
            .WrittenAt(16)
            .Writes(WriteWhileOn<&ColorSetting<&Kind::mLegacyShadowColor>, &Kind::mLegacyShadowOn>)
            .Reads(ReadInCurrentForm<kTagSize, &ColorSetting<&Kind::mLegacyShadowColor>>),
        SettingOfForm<kCurrentForm, &Kind::mLegacyShadowAngle>(Tag("SANG"), 135.0)
            .WrittenAt(17)
            .Writes(WriteWhileOn<&Setting<&Kind::mLegacyShadowAngle>, &Kind::mLegacyShadowOn>),
        SettingOfForm<kCurrentForm, &Kind::mLegacyShadowDistance>(Tag("DIST"), 2.0)
            .WrittenAt(18)
            .Writes(WriteWhileOn<&Setting<&Kind::mLegacyShadowDistance>, &Kind::mLegacyShadowOn>),
        LowBitFlagSetting<&Kind::mLegacyOutlineOn>(Tag("OUTL"))
            .WrittenAt(19)
            .Writes(WriteWhileOn<&LowBitFlagSetting<&Kind::mLegacyOutlineOn>, &Kind::mLegacyOutlineOn>)
            .Reads(ReadInCurrentForm<kTagSize, &LowBitFlagSetting<&Kind::mLegacyOutlineOn>>),
        ColorSetting<&Kind::mLegacyOutlineColor>(Tag("OUTC"), Color::BLACK)
            .WrittenAt(20)
            .Writes(WriteWhileOn<&ColorSetting<&Kind::mLegacyOutlineColor>, &Kind::mLegacyOutlineOn>)
            .Reads(ReadInCurrentForm<kTagSize, &ColorSetting<&Kind::mLegacyOutlineColor>>),
        SettingOfForm<kCurrentForm, &Kind::mLegacyOutlineThickness>(Tag("OUTT"), 1.0)
            .WrittenAt(21)
            .Writes(WriteWhileOn<&Setting<&Kind::mLegacyOutlineThickness>, &Kind::mLegacyOutlineOn>),

        // The older form: one record as the entry's own payload, with what it lacks back at its defaults
        // (padding, blink delay and text input are left as they are).
        CustomSetting<Kind>(static_cast<int32_t>(kTypeIdentifier))
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int)
                {
                    const Archive& a = *io.archive;
                    const int entry = io.entry;
                    if (a.FindChildIDByType(kTagSize, entry) >= 0 ||
                        a.BoundedPointer(entry, 0, kLegacyRecordSize) == nullptr)
                    {
                        return;
                    }
                    float box[2] = {0.0f, 0.0f};
                    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                    uint8_t typeOut = 0;
                    uint8_t fade = 0;
                    ValueReference::Info delay{};
                    ValueReference::Info speed{};
                    a.ReadValue(entry, kind.mFontSize, 0);
                    a.ReadValue(entry, box, 4);
                    a.ReadValue(entry, kind.mCurrentPage, 12);
                    a.ReadValue(entry, typeOut, 16);
                    a.ReadValue(entry, kind.mNextCharacter, 20);
                    a.ReadValue(entry, kind.mRevealedGlyphs, 24);
                    a.ReadValue(entry, kind.mCurrentStyle, 28);
                    a.ReadValue(entry, delay, 32);
                    a.ReadValue(entry, color, 48);
                    a.ReadValue(entry, fade, 64);
                    a.ReadValue(entry, speed, 72);
                    kind.mBoxSize = Vector2(box[0], box[1]);
                    kind.mTypeOutText = (typeOut & 1) != 0;
                    kind.mFadeInText = (fade & 1) != 0;
                    kind.mKeystrokeDelay.DeserializeFromInfo(&delay, io.pool);
                    kind.mFadeSpeed.DeserializeFromInfo(&speed, io.pool);
                    kind.mTextColor = Color(color[0], color[1], color[2], color[3]);
                    kind.mLegacyShadowOn = kind.mLegacyOutlineOn = false;
                    kind.mLegacyShadowColor = kind.mLegacyOutlineColor = Color::BLACK;
                    kind.mLegacyShadowDistance = 2.0f;
                    kind.mLegacyShadowAngle = 135.0f;
                    kind.mLegacyOutlineThickness = 1.0f;
                    kind.mKeySoundLevel = ValueReference(1.0);
                    kind.mRevealedBoldGlyphs = 0;
                    kind.mJustification = kind.mVerticalAlignment = 0;
                    if (kind.mCursorObject.Valid())
                    {
                        kind.mCursorObject->SetValue(0);
                    }
                    kind.mShrinkTextToFit = false;
                    kind.mMinimumFontSize = 0;
                }),
        // The font's path, or "none"; a missing, empty or "none" entry keeps the font, in either form.
        CustomSetting<Kind>(Tag("TXFP"))
            .Flags(kSettingNamesFile)
            .WrittenAt(28)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                {
                    const std::string path = kind.mFont.Valid() ? kind.mFont->GetPath() : "none";
                    return SettingCodec<std::string>::Write(*io.archive, parent, tag, path);
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    std::string path;
                    if (!io.archive->ReadString(index, path) || path == "none" || path.empty())
                    {
                        return;
                    }
                    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(io.pool);
                    const Handle<FontAsset> font =
                        assets.Valid() ? assets->LoadAsset<FontAsset>(path.c_str(), false) : Handle<FontAsset>();
                    if (font.Valid())
                    {
                        kind.SetFont(font);
                    }
                }),
        // The key, written even when empty; reading one shows its text from the first page on, in either form.
        // Its choices are the current database's names; its edit is taken with the text's, below.
        TextSetting<&Kind::mTextKey>(Tag("TXST"))
            .ShownAs(Tag("TKEY"), "Text Name", FieldType::StringList)
            .Flags(kSettingNamesTextKey)
            .WrittenAt(29)
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    std::string key;
                    if (index >= 0 && io.archive->ReadString(index, key))
                    {
                        kind.SetTextKey(key.c_str());
                    }
                })
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int pool)
                {
                    // A key the database holds without giving its text (an empty new box key) shows as
                    // missing, as the text the box shows comes from further down the chain.
                    const Handle<TextDatabase> database = CurrentDatabase(pool);
                    field.value.integer = database.Valid() && database->ProvidesText(kind.mTextKey.c_str())
                                              ? database->GetKeyIndex(kind.mTextKey.c_str())
                                              : -1;
                })
            .Applies(nullptr),
        // The text under the key, edited in the current database: a new key that exists shows its own text;
        // one that does not is made empty. The box's own key, shown from further down the fallback chain (a
        // new box's "Lorem Ipsum"), is made in the current database once its text is retyped. No database,
        // key or text: nothing changes.
        CustomSetting<Kind>(0)
            .ShownAs(Tag("TCTX"), "Text", FieldType::MultilineString)
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.text = kind.mText.c_str(); })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& textField, int pool)
                {
                    const FieldInstance& keyField = *(&textField - 1);
                    const Handle<TextDatabase> database = CurrentDatabase(pool);
                    if (!database.Valid())
                    {
                        return;
                    }
                    const std::vector<const char*>& keys = database->GetKeyList();
                    const int index = keyField.value.integer;
                    std::string text = textField.value.text != nullptr ? textField.value.text : "";
                    if (index < 0 && !kind.mTextKey.empty() && !database->ProvidesText(kind.mTextKey.c_str()))
                    {
                        // Every field is applied with any edit: only a retyped text makes the key.
                        const std::string own = kind.mTextKey;
                        if (text != kind.mText)
                        {
                            database->SetText(own.c_str(), text.c_str());
                            kind.SetTextKey(own.c_str());
                        }
                        return;
                    }
                    const std::string key = index >= 0 && index < static_cast<int>(keys.size()) ? keys[index] : "";
                    if (key.empty())
                    {
                        return;
                    }
                    // Another key that exists is taken as it is, whatever text the field held; an emptied
                    // text of the same key is kept (and undone) like any other.
                    if (key != kind.mTextKey)
                    {
                        if (database->Exists(key.c_str()))
                        {
                            kind.SetTextKey(key.c_str());
                            return;
                        }
                        if (text.empty())
                        {
                            return;
                        }
                        text.clear();
                    }
                    if (database->SetText(key.c_str(), text.c_str()) && kind.mFont.Valid())
                    {
                        kind.MarkAsChanged();
                    }
                    kind.SetTextKey(key.c_str());
                }),
    };
    static const SettingTable<Kind> table(ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Text Box",
                                                         "Shows a text, laid out in a box and typed out."),
                                          rows);
    return table;
}

const StructDescription* TextComponent::Describe()
{
    if (FieldInfo* key = DescribedField(Settings(), Tag("TKEY")))
    {
        const Handle<TextDatabase> database = CurrentDatabase(GetPool());
        const std::vector<const char*>* keys = database.Valid() ? &database->GetKeyList() : nullptr;
        key->choices = keys != nullptr && !keys->empty() ? keys->data() : nullptr;
        key->choiceCount = keys != nullptr ? static_cast<int32_t>(keys->size()) : 0;
    }
    return ComponentKind::Describe();
}

/* Settings and stamps */

int TextComponent::CurrentFrame() const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() && root->GetTimeManager().Valid() ? static_cast<int>(root->GetTimeManager()->GetFrameCounter())
                                                          : 0;
}

void TextComponent::MarkAsChanged()
{
    mChangedFrame = std::max(mRenderedFrame + 1, CurrentFrame());
}

void TextComponent::MarkAsRendered()
{
    mRenderedFrame = CurrentFrame();
}

void TextComponent::SetFont(const Handle<FontAsset>& font)
{
    if (font.Equal(mFont))
    {
        return;
    }
    mFont = font;
    if (mFontReceiver.Valid())
    {
        mFontReceiver->componentIdentifier = GetUniqueID();
        if (!mFontReceiver->font.Equal(font))
        {
            Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
            Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
            Handle<EventManager::EventReceiver> receiver(mFontReceiver.Get());
            if (events.Valid())
            {
                events->Unsubscribe(receiver);
            }
            mFontReceiver->font = font;
            if (font.Valid() && events.Valid())
            {
                events->Subscribe(receiver);
            }
        }
    }
    if (font.Valid())
    {
        ProcessText();
    }
}

void TextComponent::SetFontSize(int size)
{
    const bool changed = size != mFontSize;
    mFontSize = size;
    if (changed)
    {
        ProcessText();
    }
}

bool TextComponent::SetTextBoxSize(const Vector2& size)
{
    const float dx = size.x - mBoxSize.x;
    const float dy = size.y - mBoxSize.y;
    const float distance = dx * dx + dy * dy;
    mBoxSize = Vector2(std::floor(size.x), std::floor(size.y));
    if (distance > 0.1f)
    {
        ProcessText();
        mBoxChangedFrame = CurrentFrame();
        return true;
    }
    return false;
}

void TextComponent::SetPadding(float padding)
{
    if (std::fabs(padding - mPadding) >= 0.00001f)
    {
        MarkAsChanged();
    }
    mPadding = padding;
}

void TextComponent::ClearTypewriter()
{
    mNextCharacter = mRevealedGlyphs = mRevealedBoldGlyphs = mCurrentStyle = 0;
    mTimeToNext = mLastDelay = 0.0f;
}

void TextComponent::SetTextKey(const char* key)
{
    mTextKey = key != nullptr ? key : "";
    Handle<TextDatabase> database = CurrentDatabase(GetPool());
    const char* text = database.Valid() ? database->GetText(mTextKey.c_str()) : nullptr;
    mText = text != nullptr ? text : "";
    ProcessText();
    mCurrentPage = 0;
    ClearTypewriter();
    MarkAsChanged();
}

void TextComponent::SetTextDynamic(const char* text)
{
    mTextKey.clear();
    mText = text != nullptr ? text : "";
    ProcessText();
    mCurrentPage = 0;
    ClearTypewriter();
    MarkAsChanged();
}

void TextComponent::SetDefaultColor(const Color& color)
{
    if (color.r != mTextColor.r || color.g != mTextColor.g || color.b != mTextColor.b || color.a != mTextColor.a)
    {
        mTextColor = color;
        // The laid-out styles carry the default colour: lay the text out again, so that a tint or an
        // opacity change (a tween, an action) reaches the glyphs drawn next.
        ProcessText();
        MarkAsChanged();
    }
}

/* Layout and pages */

float GetLineSpacing(const Handle<FontAsset>& font, int size, float height)
{
    if (!font.Valid())
    {
        return height;
    }
    return height + (font->GetLineGap(size) - font->GetEmHeight(size));
}

float AddLine(std::vector<Vector2>& lines, std::vector<float>& tops, float width, float height,
              const Handle<FontAsset>& font, int size, float scale)
{
    lines.emplace_back(width, height * scale);
    if (tops.empty())
    {
        tops.push_back(0.0f);
        return height * scale;
    }
    const float top = scale * GetLineSpacing(font, size, height) + tops.back();
    tops.push_back(top);
    return top + lines.front().y;
}

void TextComponent::AddPage(const std::vector<Vector2>& lines, const std::vector<float>& tops, float start,
                            int startStyle, float height, float scale)
{
    mPageStarts.push_back(static_cast<int32_t>(start));
    mPageStartStyles.push_back(startStyle);
    mPageHeights.push_back(static_cast<int32_t>(height));
    mPageLineSizes.push_back(lines);
    mPageLineTops.push_back(tops);
    mPageScales.push_back(scale);
}

TextComponent::Style TextComponent::GetStyle(int code) const
{
    if (code < 0 && static_cast<size_t>(~code) < mStyles.size())
    {
        return mStyles[static_cast<size_t>(~code)];
    }
    Style base;
    base.color = mTextColor;
    base.delay = static_cast<float>(mKeystrokeDelay.Get(GetPool()));
    return base;
}

TextComponent::Style TextComponent::GetStyleForPage(int page) const
{
    if (page >= 0 && page < static_cast<int>(mPageStartStyles.size()))
    {
        return GetStyle(mPageStartStyles[page]);
    }
    return GetStyle(0);
}

void TextComponent::SetPage(int page)
{
    if (page == mCurrentPage)
    {
        return;
    }
    mCurrentPage = page;
    MarkAsChanged();
    mRevealedGlyphs = mRevealedBoldGlyphs = 0;
    mTimeToNext = mLastDelay = 0.0f;
}

int TextComponent::GetOffsetForPage(int page) const
{
    if (page >= 0 && page < static_cast<int>(mPageStarts.size()))
    {
        return mPageStarts[page];
    }
    return static_cast<int>(mDisplayCodes.size());
}

float TextComponent::GetPageHeight(int page) const
{
    if (page >= 0 && page < static_cast<int>(mPageHeights.size()))
    {
        return static_cast<float>(mPageHeights[page]);
    }
    return 0.0f;
}

float TextComponent::ScaleInForceAt(int index) const
{
    for (int i = std::min(index, static_cast<int>(mDisplayCodes.size())) - 1; i >= 0; --i)
    {
        if (mDisplayCodes[i] < 0)
        {
            return GetStyle(mDisplayCodes[i]).scale;
        }
    }
    return 1.0f;
}

int TextComponent::GetNextRow(int start, float scale, float availableWidth, bool& pageEnds)
{
    pageEnds = false;
    const int count = static_cast<int>(mDisplayCodes.size());
    if (start >= count)
    {
        pageEnds = true;
        return start;
    }
    float sigma = ScaleInForceAt(start);
    float width = 0.0f;
    int lastSpace = -1;
    int overflow = -1;
    for (int i = start; i < count; ++i)
    {
        const int c = mDisplayCodes[i];
        if (TextMarkup::IsBreakingSpace(c))
        {
            lastSpace = i;
        }
        if (c == 10)
        {
            pageEnds = i + 1 >= count;
            return i + 1;
        }
        if (c == 12 || c == 23)
        {
            pageEnds = true;
            return i + 1;
        }
        if (c < 0)
        {
            sigma = GetStyle(c).scale;
            continue;
        }
        const int next = i + 1 < count ? mDisplayCodes[i + 1] : 0;
        const float advance = scale * sigma * mFont->GetAdvanceForCharacter(mFontSize, c, next);
        width += advance;
        if (advance < availableWidth && width > availableWidth)
        {
            overflow = i;
            break;
        }
    }
    if (overflow < 0)
    {
        pageEnds = true;
        return count;
    }
    int result = 0;
    if (lastSpace >= 0)
    {
        mDisplayCodes[lastSpace] = 10;
        result = lastSpace + 1;
    }
    else
    {
        mDisplayCodes.insert(mDisplayCodes.begin() + overflow, 10);
        result = overflow + 1;
    }
    pageEnds = result >= static_cast<int>(mDisplayCodes.size());
    return result;
}

void TextComponent::ProcessText()
{
    if (!mFont.Valid() || !mFont->Loaded())
    {
        return;
    }
    MarkAsChanged();
    mDisplayCodes.clear();
    mStyles.clear();
    mPageStarts.clear();
    mPageStartStyles.clear();
    mPageHeights.clear();
    mPageLineSizes.clear();
    mPageLineTops.clear();
    mPageScales.clear();
    mMarkupValues.clear();
    mValueSnapshot.clear();
    if (mText.empty() || mFontSize < 1 || mBoxSize.x * mBoxSize.x + mBoxSize.y * mBoxSize.y <= 0.0f)
    {
        return;
    }
    mDisplayCodes = DecodeUtf8(mText);
    const Style base = GetStyle(0);
    std::vector<Style> styles;
    ParseMarkup(mDisplayCodes, styles, mMarkupValues, mContextObject, base, GetPool());
    mStyles = std::move(styles);
    const float availableWidth = mBoxSize.x - 2.0f * mPadding;
    const float availableHeight = mBoxSize.y - 2.0f * mPadding;
    if (availableWidth <= 0.0f || availableHeight <= 0.0f || mDisplayCodes.empty())
    {
        return;
    }

    const int size = mFontSize;
    const float em = mFont->GetEmHeight(size);
    const float lineGap = mFont->GetLineGap(size);
    const int minimum = mMinimumFontSize > 1 ? mMinimumFontSize : 1;
    const float lo = static_cast<float>(minimum) / static_cast<float>(size);
    const float hi = std::max(lo, 1.0f);
    const float mid = (lo + hi) * 0.5f;
    float k = hi;
    int pageStart = 0;
    int pageStartStyle = 0;
    int lastStyle = 0;
    float rowHeight = em;
    std::vector<Vector2> rows;
    std::vector<float> tops;
    int state = 0;
    int counter = 0;
    float lower = lo;
    float upper = hi;
    std::vector<int32_t> retry = mDisplayCodes;
    int rowStart = 0;
    while (true)
    {
        bool pageEnds = false;
        const int rowEnd = GetNextRow(rowStart, k, availableWidth, pageEnds);
        const int count = static_cast<int>(mDisplayCodes.size());
        float sigma = ScaleInForceAt(rowStart);
        float width = 0.0f;
        for (int i = rowStart; i < rowEnd && i < count; ++i)
        {
            const int c = mDisplayCodes[i];
            if (c < 0)
            {
                sigma = GetStyle(c).scale;
                lastStyle = c;
                if (i == 0 && mPageStarts.empty())
                {
                    pageStartStyle = c;
                }
                continue;
            }
            if (IsControlCode(c))
            {
                continue;
            }
            const int next = i + 1 < count ? mDisplayCodes[i + 1] : 0;
            width += sigma * mFont->GetAdvanceForCharacter(size, c, next) * k;
            rowHeight = std::max(rowHeight, sigma * em);
        }
        const float blockHeight = AddLine(rows, tops, width, rowHeight, mFont, size, k);
        const bool overflow = !pageEnds && blockHeight + k * (rowHeight + lineGap - em) > availableHeight;
        if (!pageEnds && !overflow)
        {
            rowStart = rowEnd;
            continue;
        }
        bool emit = false;
        switch (state)
        {
        case 0:
            if (!mShrinkTextToFit || pageEnds)
            {
                emit = true;
            }
            else
            {
                k = lo;
                state = 1;
            }
            break;
        case 1:
            if (overflow)
            {
                emit = true;
            }
            else
            {
                state = 2;
                counter = 10;
                lower = lo;
                upper = hi;
                k = mid;
            }
            break;
        default:
            --counter;
            if (counter > 0)
            {
                (pageEnds ? lower : upper) = k;
                k = (lower + upper) * 0.5f;
            }
            else if (counter == 0)
            {
                k *= 0.995f;
            }
            else
            {
                emit = true;
            }
            break;
        }
        if (emit)
        {
            AddPage(rows, tops, static_cast<float>(pageStart), pageStartStyle, blockHeight, k);
            k = 1.0f;
            state = 0;
            pageStartStyle = lastStyle;
            pageStart = rowEnd;
        }
        else
        {
            mDisplayCodes = retry;
        }
        rows.clear();
        tops.clear();
        rowHeight = em;
        rowStart = pageStart;
        if (emit)
        {
            if (pageStart >= static_cast<int>(mDisplayCodes.size()))
            {
                break;
            }
            retry = mDisplayCodes;
        }
    }
}

/* Markup and references */

void TextComponent::ResolveReferenceRecursive(std::vector<int32_t>& text, std::vector<ValueReference>& values,
                                              Handle<GameObject> object, int pool)
{
    std::vector<std::string> expanding;
    ResolveReferences(text, values, object, pool, expanding);
}

ValueReference TextComponent::ParseVar(const std::vector<int32_t>& word, int start, Handle<GameObject> object, int pool)
{
    const std::string name = EncodeUtf8(word, static_cast<size_t>(std::max(start, 0)));
    Handle<VariableDatabase> database;
    ValueReference found = ValueReference::FindVariable(name.c_str(), object, pool, database);
    if (!database.Valid() && object.Valid())
    {
        LogAuthoringError(pool, "** <var> in object '%s': no variable named '%s' is visible here.",
                          object->GetName()->CString(), name.c_str());
    }
    return database.Valid() ? found : ValueReference(0.0);
}

std::string TextComponent::ParseFormatString(const std::vector<int32_t>& word, int start)
{
    int whole = 0;
    int decimals = 0;
    bool afterPoint = false;
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < word.size(); ++i)
    {
        if (word[i] == '.' && !afterPoint)
        {
            afterPoint = true;
        }
        else if (word[i] == '0')
        {
            ++(afterPoint ? decimals : whole);
        }
    }
    if (whole == 0 && decimals == 0)
    {
        return std::string();
    }
    char format[64];
    std::snprintf(format, sizeof(format), "%%%d.%df", whole, decimals);
    return format;
}

void TextComponent::ParseMarkup(std::vector<int32_t>& text, std::vector<Style>& styles,
                                std::vector<ValueReference>& values, Handle<GameObject> object, const Style& base,
                                int pool)
{
    styles.clear();
    ResolveReferenceRecursive(text, values, object, pool);
    std::vector<Color> colors;
    std::vector<float> delays;
    std::vector<float> scales;
    std::vector<bool> italics;
    std::vector<bool> bolds;
    TextMarkup::TokenList words;
    for (int i = 0; i < static_cast<int>(text.size());)
    {
        const int close = text[i] == '<' ? TextMarkup::ParseCommand(text, i, words, TextMarkup::kMaxCommandTokens) : -1;
        if (close < 0 || words.empty())
        {
            ++i;
            continue;
        }
        const std::vector<int32_t>& w0 = words[0];
        const size_t n = words.size();
        bool recognised = true;
        bool marker = false;
        float wait = base.wait;
        std::string voice;
        std::vector<int32_t> inserted;
        int control = -1;
        if (IsWord(w0, TextMarkup::COLOR_COMMAND) && n >= 2)
        {
            colors.push_back(WordColor(words[1]));
            marker = true;
        }
        else if (IsWord(w0, TextMarkup::SPEED_COMMAND) && n >= 2)
        {
            delays.push_back(TextMarkup::ParseFloat(words[1], 0));
            marker = true;
        }
        else if (IsWord(w0, TextMarkup::SCALE_COMMAND) && n >= 2)
        {
            scales.push_back(TextMarkup::ParseFloat(words[1], 0));
            marker = true;
        }
        else if (IsWord(w0, TextMarkup::WAIT_COMMAND) && n >= 2)
        {
            const float seconds = TextMarkup::ParseFloat(words[1], 0);
            if (seconds > 0.0f)
            {
                wait = seconds;
            }
            marker = true;
        }
        else if (IsWord(w0, TextMarkup::VAR_COMMAND) && n >= 2)
        {
            const ValueReference reference = ParseVar(words[1], 0, object, pool);
            values.push_back(reference);
            const double value = reference.Get(pool);
            std::string format;
            if (n >= 4 && IsWord(words[2], TextMarkup::VAR_FORMAT_COMMAND))
            {
                format = ParseFormatString(words[3], 0);
            }
            char buffer[256];
            std::snprintf(buffer, sizeof(buffer), format.empty() ? "%g" : format.c_str(), value);
            inserted = DecodeUtf8(buffer);
        }
        else if (IsWord(w0, TextMarkup::ITALIC_COMMAND))
        {
            italics.push_back(true);
            marker = true;
        }
        else if (IsWord(w0, TextMarkup::BOLD_COMMAND))
        {
            bolds.push_back(true);
            marker = true;
        }
        else if (IsWord(w0, TextMarkup::END_COLOR_COMMAND) || IsWord(w0, TextMarkup::END_SPEED_COMMAND) ||
                 IsWord(w0, TextMarkup::END_SCALE_COMMAND) || IsWord(w0, TextMarkup::END_ITALIC_COMMAND) ||
                 IsWord(w0, TextMarkup::END_BOLD_COMMAND))
        {
            if (IsWord(w0, TextMarkup::END_COLOR_COMMAND) && !colors.empty())
            {
                colors.pop_back();
            }
            else if (IsWord(w0, TextMarkup::END_SPEED_COMMAND) && !delays.empty())
            {
                delays.pop_back();
            }
            else if (IsWord(w0, TextMarkup::END_SCALE_COMMAND) && !scales.empty())
            {
                scales.pop_back();
            }
            else if (IsWord(w0, TextMarkup::END_ITALIC_COMMAND) && !italics.empty())
            {
                italics.pop_back();
            }
            else if (IsWord(w0, TextMarkup::END_BOLD_COMMAND) && !bolds.empty())
            {
                bolds.pop_back();
            }
            marker = true;
        }
        else if (IsWord(w0, TextMarkup::PAGINATION_COMMAND))
        {
            if (n >= 3 && IsWord(words[1], TextMarkup::VO_COMMAND))
            {
                voice = EncodeUtf8(words[2], 0);
            }
            // A page break at the very start makes no empty page.
            if (i != 0)
            {
                control = 12;
            }
            marker = i != 0 || !voice.empty();
        }
        else if (IsWord(w0, TextMarkup::CLEAR_COMMAND) || IsWord(w0, TextMarkup::CLEAR_COMMAND_LONG))
        {
            control = 23;
        }
        else
        {
            recognised = false;
        }
        if (!recognised)
        {
            ++i;
            continue;
        }
        std::vector<int32_t> replacement;
        if (marker)
        {
            Style style = base;
            style.color = colors.empty() ? base.color : colors.back();
            style.delay = delays.empty() ? base.delay : delays.back();
            style.scale = scales.empty() ? base.scale : scales.back();
            style.italic = italics.empty() ? base.italic : static_cast<bool>(italics.back());
            style.bold = bolds.empty() ? base.bold : static_cast<bool>(bolds.back());
            style.wait = wait;
            style.voice = voice;
            styles.push_back(style);
            replacement.push_back(-static_cast<int32_t>(styles.size()));
        }
        replacement.insert(replacement.end(), inserted.begin(), inserted.end());
        if (control >= 0)
        {
            replacement.push_back(control);
        }
        text.erase(text.begin() + i, text.begin() + close + 1);
        text.insert(text.begin() + i, replacement.begin(), replacement.end());
        i += static_cast<int>(replacement.size());
    }
}

void TextComponent::ScanTextForAssetReferences(const char* text, std::vector<std::string>& paths, int pool)
{
    paths.clear();
    if (text == nullptr)
    {
        return;
    }
    std::vector<int32_t> codes = DecodeUtf8(text);
    std::vector<Style> styles;
    std::vector<ValueReference> values;
    Style base;
    base.color = Color::BLACK;
    ParseMarkup(codes, styles, values, Handle<GameObject>(), base, pool);
    for (const Style& style : styles)
    {
        if (!style.voice.empty())
        {
            paths.push_back(style.voice);
        }
    }
}

void TextComponent::UpdateVariables(Handle<GameObject> object)
{
    mContextObject = object;
    if (!mMarkupValues.empty())
    {
        const int pool = GetPool();
        if (mValueSnapshot.empty())
        {
            ProcessText();
            mValueSnapshot.clear();
            for (const ValueReference& value : mMarkupValues)
            {
                mValueSnapshot.push_back(value.Get(pool));
            }
            MarkAsChanged();
        }
        else
        {
            bool changed = false;
            for (size_t i = 0; i < mMarkupValues.size() && i < mValueSnapshot.size(); ++i)
            {
                const float now = static_cast<float>(mMarkupValues[i].Get(pool));
                if (std::fabs(now - static_cast<float>(mValueSnapshot[i])) >= 0.00001f)
                {
                    changed = true;
                    break;
                }
            }
            if (changed)
            {
                ProcessText();
                MarkAsChanged();
            }
        }
    }
    mContextObject.Clear();
}

/* Typewriter */

int TextComponent::PageEnd() const
{
    if (mCurrentPage >= -1 && mCurrentPage + 1 < static_cast<int>(mPageStarts.size()))
    {
        return mPageStarts[mCurrentPage + 1];
    }
    return static_cast<int>(mDisplayCodes.size());
}

bool TextComponent::IsPassable(int code) const
{
    return code < 0 || TextMarkup::IsWhitespace(code);
}

void TextComponent::ResetTypewriter()
{
    mCurrentPage = 0;
    ClearTypewriter();
    MarkAsChanged();
}

bool TextComponent::AdvanceTypewriterTime(float seconds)
{
    mTimeToNext -= seconds;
    return mTimeToNext < 0.0f;
}

bool TextComponent::AdvanceCharacter()
{
    const int end = PageEnd();
    const int count = static_cast<int>(mDisplayCodes.size());
    float pause = 0.0f;
    const auto skip = [&]()
    {
        while (mNextCharacter < end && mNextCharacter < count && IsPassable(mDisplayCodes[mNextCharacter]))
        {
            const int code = mDisplayCodes[mNextCharacter];
            if (code < 0)
            {
                mCurrentStyle = code;
                const float wait = GetStyle(code).wait;
                if (wait > 0.0f)
                {
                    pause += wait;
                }
            }
            ++mNextCharacter;
        }
    };
    skip();
    bool revealed = false;
    if (mNextCharacter < end && mNextCharacter < count)
    {
        ++mNextCharacter;
        ++mRevealedGlyphs;
        if (GetStyle(mCurrentStyle).bold)
        {
            ++mRevealedBoldGlyphs;
        }
        revealed = true;
    }
    skip();
    if (!revealed)
    {
        return false;
    }
    mTimeToNext = mLastDelay = pause + GetStyle(mCurrentStyle).delay;
    return true;
}

bool TextComponent::CurrentPageComplete() const
{
    return mNextCharacter >= PageEnd();
}

void TextComponent::SnapToEndOfPage()
{
    const int end = PageEnd();
    while (mNextCharacter < end)
    {
        if (!AdvanceCharacter())
        {
            break;
        }
    }
}

bool TextComponent::ShouldSkipToNextPage() const
{
    return mNextCharacter >= 1 && mNextCharacter <= static_cast<int>(mDisplayCodes.size()) &&
           mDisplayCodes[mNextCharacter - 1] == 23;
}

bool TextComponent::AllTextShown() const
{
    return mNextCharacter >= static_cast<int>(mDisplayCodes.size());
}
} // namespace Tvr
