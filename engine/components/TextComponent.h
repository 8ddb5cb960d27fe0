#pragma once

#include "engine/assets/FontAsset.h"
#include "engine/components/ComponentKind.h"
#include "engine/core/Color.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/EventManager.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/sequence/TextBoxControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
class GameObject;
class GameObjectReference;

// A text box: the text under a key of the current text database, or one set directly, with markup, laid
// out in a box with a font and size, split into pages, and typed out character by character. The text
// processor draws the current page and drives the typewriter; actions and dialog flows set its text.
//
// Display codes: a value >= 0 is a code point (10 ends a line, 12 is a page break, 23 a clear); a
// negative value c marks the start of style ~c.
class TextComponent : public ComponentKind<TextComponent, MakeTypeID("TEXT")>, public TextBoxControl, public TintTarget
{
public:
    struct Style
    {
        Color color = Color::WHITE;
        float delay = 0.0f;
        float scale = 1.0f;
        bool italic = false;
        bool bold = false;
        // Path of the voice line of the page that begins with this style; empty for none.
        std::string voice;
        float wait = 0.0f;
    };

    // An event receiver of one text box. It names the box by its unique identifier and finds it again when
    // an event comes: the event manager holds its receivers, so a handle here would keep the box, and
    // whatever holds it, from ever being freed.
    class BoxEventReceiver : public EventManager::EventReceiver
    {
    public:
        uint64_t componentIdentifier = 0;

    protected:
        // The box, while it exists.
        Handle<TextComponent> Box() const;
    };

    // Re-reads the text when the key it shows (or every key) changed.
    class TextKeyChangedEventReceiver : public BoxEventReceiver
    {
    public:
        uint64_t GetEventIdentifier() const override;
        void ReceiveEvent(Handle<Event> event) override;
    };

    // Lays the text out again when the font asset changed (finished loading or reloaded).
    class FontChangedEventReceiver : public BoxEventReceiver
    {
    public:
        uint64_t GetEventIdentifier() const override;
        void ReceiveEvent(Handle<Event> event) override;
        Handle<FontAsset> font;
    };

    static constexpr uint32_t kLegacyRecordSize = 88;

    /* Creation and teardown */
    void Init() override;
    void Shutdown() override;

    /* Fields and archive */
    // An entry without 'SIZE' is the older form: one record of kLegacyRecordSize bytes as its payload.
    static const SettingTable<TextComponent>& Settings();
    // The text names of the current text database are the key field's choices.
    const StructDescription* Describe() override;

    /* Settings that lay the text out again */
    void SetFont(const Handle<FontAsset>& font);
    Handle<FontAsset> GetFont() const { return mFont; }
    void FontChanged() { ProcessText(); }
    void SetFontSize(int size);
    int GetFontSize() const { return mFontSize; }
    // Stores the size rounded down; true (and a new layout) when it moved by more than d^2 = 0.1.
    bool SetTextBoxSize(const Vector2& size);
    Vector2 GetTextBoxSize() const { return mBoxSize; }
    void SetTextKey(const char* key) override;
    const std::string& GetTextKey() const { return mTextKey; }
    void SetTextDynamic(const char* text);
    const std::string& GetText() const { return mText; }
    void SetDefaultColor(const Color& color);
    Color GetDefaultColor() const { return mTextColor; }
    // As a drawing component the text box takes a tint as its text colour, an opacity as that colour's alpha.
    Color GetTintColor() const override { return mTextColor; }
    void SetTintColor(const Color& color) override { SetDefaultColor(color); }
    float GetOpacity() const override { return mTextColor.a; }
    void SetOpacity(float opacity) override
    {
        Color color = mTextColor;
        color.a = opacity;
        SetDefaultColor(color);
    }

    /* Plain settings */
    int GetJustification() const { return mJustification; }
    void SetJustification(int justification) { mJustification = justification; }
    int GetVerticalAlignment() const { return mVerticalAlignment; }
    void SetVerticalAlignment(int alignment) { mVerticalAlignment = alignment; }
    float GetPadding() const { return mPadding; }
    void SetPadding(float padding);
    bool GetTypeOutText() const { return mTypeOutText; }
    void SetTypeOutText(bool typeOut) { mTypeOutText = typeOut; }
    ValueReference& GetKeystrokeDelay() { return mKeystrokeDelay; }
    bool GetFadeInText() const { return mFadeInText; }
    void SetFadeInText(bool fade) { mFadeInText = fade; }
    ValueReference& GetFadeSpeed() { return mFadeSpeed; }
    const std::string& GetKeySound() const { return mKeySound; }
    void SetKeySound(const char* path) { mKeySound = path != nullptr ? path : ""; }
    ValueReference& GetKeySoundLevel() { return mKeySoundLevel; }
    Handle<GameObjectReference> GetCursorObject() const { return mCursorObject; }
    float GetCursorBlinkDelay() const { return mCursorBlinkDelay; }
    void SetCursorBlinkDelay(float delay) { mCursorBlinkDelay = delay; }
    bool GetAllowTextInput() const { return mAllowTextInput; }
    void SetAllowTextInput(bool allow) { mAllowTextInput = allow; }
    bool GetShrinkTextToFit() const { return mShrinkTextToFit; }
    void SetShrinkTextToFit(bool shrink) { mShrinkTextToFit = shrink; }
    int GetMinimumFontSize() const { return mMinimumFontSize; }
    void SetMinimumFontSize(int size) { mMinimumFontSize = size; }
    Color GetTint() const { return mTint; }
    void SetTint(const Color& tint) { mTint = tint; }

    /* Older documents' outline and drop shadow, moved into an outline component by the text processor */
    bool GetLegacyShadowOn() const { return mLegacyShadowOn; }
    bool GetLegacyOutlineOn() const { return mLegacyOutlineOn; }
    Color GetLegacyShadowColor() const { return mLegacyShadowColor; }
    float GetLegacyShadowDistance() const { return mLegacyShadowDistance; }
    float GetLegacyShadowAngle() const { return mLegacyShadowAngle; }
    Color GetLegacyOutlineColor() const { return mLegacyOutlineColor; }
    float GetLegacyOutlineThickness() const { return mLegacyOutlineThickness; }
    void ClearLegacyEffects()
    {
        mLegacyShadowOn = false;
        mLegacyOutlineOn = false;
    }

    /* Change stamps (frame numbers of the pool's time manager) */
    void MarkAsChanged();
    void MarkAsRendered();
    bool ChangedSinceLastRender() const { return mChangedFrame > mRenderedFrame; }
    bool TextBoxChangedSinceLastRender() const { return mBoxChangedFrame > mRenderedFrame; }
    int GetChangedFrame() const { return mChangedFrame; }

    /* Layout and pages */
    void ProcessText();
    // The end of the row that begins at start; breaks the line inside the display codes when needed.
    int GetNextRow(int start, float scale, float availableWidth, bool& pageEnds);
    void AddPage(const std::vector<Vector2>& lines, const std::vector<float>& tops, float start, int startStyle,
                 float height, float scale);
    Style GetStyle(int code) const;
    Style GetStyleForPage(int page) const;
    void SetPage(int page) override;
    int GetCurrentPage() const override { return mCurrentPage; }
    int GetPageCount() const { return static_cast<int>(mPageStarts.size()); }
    int GetOffsetForPage(int page) const;
    float GetPageHeight(int page) const;
    const std::vector<int32_t>& GetDisplayCodes() const { return mDisplayCodes; }
    const std::vector<Style>& GetStyles() const { return mStyles; }
    const std::vector<std::vector<Vector2>>& GetPageLineSizes() const { return mPageLineSizes; }
    const std::vector<std::vector<float>>& GetPageLineTops() const { return mPageLineTops; }
    const std::vector<float>& GetPageScales() const { return mPageScales; }

    /* Markup and references */
    static void ParseMarkup(std::vector<int32_t>& text, std::vector<Style>& styles, std::vector<ValueReference>& values,
                            Handle<GameObject> object, const Style& base, int pool);
    // The voice lines a text names (its page breaks' "vo" paths), in text order; paths is emptied first.
    static void ScanTextForAssetReferences(const char* text, std::vector<std::string>& paths, int pool);
    // Replaces every reference command by the text it names, expanding the inserted texts in turn; a
    // name already being expanded stays as ordinary text.
    static void ResolveReferenceRecursive(std::vector<int32_t>& text, std::vector<ValueReference>& values,
                                          Handle<GameObject> object, int pool);
    static ValueReference ParseVar(const std::vector<int32_t>& word, int start, Handle<GameObject> object, int pool);
    // "%<zeros before '.'>.<zeros after>f"; an empty string when the pattern has no zeros.
    static std::string ParseFormatString(const std::vector<int32_t>& word, int start);
    void UpdateVariables(Handle<GameObject> object);
    const std::vector<ValueReference>& GetMarkupValues() const { return mMarkupValues; }

    /* Typewriter */
    void ResetTypewriter();
    // True when the next character is due.
    bool AdvanceTypewriterTime(float seconds);
    bool AdvanceCharacter();
    bool CurrentPageComplete() const override;
    void SnapToEndOfPage() override;
    bool ShouldSkipToNextPage() const override;
    bool AllTextShown() const override;
    int GetNextCharacter() const { return mNextCharacter; }
    int GetRevealedGlyphs() const { return mRevealedGlyphs; }
    int GetRevealedBoldGlyphs() const { return mRevealedBoldGlyphs; }
    float GetTimeToNext() const { return mTimeToNext; }
    float GetLastDelay() const { return mLastDelay; }

private:
    int CurrentFrame() const;
    // The size scale of the style in force at a display code: the last marker before it, else 1.
    float ScaleInForceAt(int index) const;
    int PageEnd() const;
    bool IsPassable(int code) const;
    void ClearTypewriter();

    Handle<FontAsset> mFont;
    int32_t mFontSize = 0;
    Color mTextColor = Color::WHITE;
    Vector2 mBoxSize;
    int32_t mJustification = 0;
    int32_t mVerticalAlignment = 0;
    std::string mTextKey;
    std::string mText;
    std::vector<int32_t> mDisplayCodes;
    std::vector<Style> mStyles;
    std::vector<int32_t> mPageStarts;
    std::vector<int32_t> mPageStartStyles;
    std::vector<int32_t> mPageHeights;
    std::vector<std::vector<Vector2>> mPageLineSizes;
    std::vector<std::vector<float>> mPageLineTops;
    std::vector<float> mPageScales;
    int32_t mCurrentPage = 0;
    int32_t mChangedFrame = 0;
    int32_t mRenderedFrame = -1;
    int32_t mBoxChangedFrame = -1;
    bool mTypeOutText = true;
    int32_t mNextCharacter = 0;
    int32_t mRevealedGlyphs = 0;
    int32_t mRevealedBoldGlyphs = 0;
    float mTimeToNext = 0.0f;
    float mLastDelay = 0.0f;
    int32_t mCurrentStyle = 0;
    ValueReference mKeystrokeDelay{0.1};
    bool mFadeInText = false;
    ValueReference mFadeSpeed{0.1};
    std::string mKeySound;
    ValueReference mKeySoundLevel{1.0};
    bool mLegacyShadowOn = false;
    Color mLegacyShadowColor = Color::BLACK;
    float mLegacyShadowDistance = 2.0f;
    float mLegacyShadowAngle = 135.0f;
    bool mLegacyOutlineOn = false;
    Color mLegacyOutlineColor = Color::BLACK;
    float mLegacyOutlineThickness = 1.0f;
    float mPadding = 0.0f;
    Handle<GameObjectReference> mCursorObject;
    float mCursorBlinkDelay = 0.4f;
    bool mAllowTextInput = false;
    bool mShrinkTextToFit = false;
    int32_t mMinimumFontSize = 0;
    Handle<TextKeyChangedEventReceiver> mTextKeyReceiver;
    Handle<FontChangedEventReceiver> mFontReceiver;
    Color mTint = Color::WHITE;
    Handle<GameObject> mContextObject;
    std::vector<ValueReference> mMarkupValues;
    std::vector<double> mValueSnapshot;
};

// Records one row and returns the height of the block so far.
float AddLine(std::vector<Vector2>& lines, std::vector<float>& tops, float width, float height,
              const Handle<FontAsset>& font, int size, float scale);
// The distance from a row of the given height to the next before scaling: height + line gap - em height.
float GetLineSpacing(const Handle<FontAsset>& font, int size, float height);
} // namespace Tvr
