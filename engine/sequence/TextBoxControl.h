#pragma once

namespace Tvr
{
// What the text actions drive on a text box. The text box component implements it; the actions reach a
// box through this interface on the object's "TEXT" component.
class TextBoxControl
{
public:
    virtual ~TextBoxControl() = default;
    // Looks the text up in the current text database, lays it out, returns to the first page and
    // restarts the typewriter.
    virtual void SetTextKey(const char* key) = 0;
    virtual bool AllTextShown() const = 0;
    virtual bool CurrentPageComplete() const = 0;
    virtual void SnapToEndOfPage() = 0;
    // The revealed page ends with the markup's clear command.
    virtual bool ShouldSkipToNextPage() const = 0;
    virtual void SetPage(int page) = 0;
    virtual int GetCurrentPage() const = 0;
};
} // namespace Tvr
