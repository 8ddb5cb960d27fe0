#pragma once
// A sheet of field forms drawn with the field table in columns, one closable section per form: the frame
// that shows every component and action kind at once (the field tests' goldens draw it).

#include "editor/shell/FieldTable.h"

#include <cstdint>
#include <vector>

struct FieldForm
{
    const StructDescription* description = nullptr;
    FieldInstance* fields = nullptr;
    uint64_t objectId = 0; // the owner the form's references and variables are looked up for
};

struct FieldSheetResult
{
    FieldChange change = FieldChange::None;
    int32_t form = -1; // the form that reported it
};

// Draws the forms in a window filling the display, `columns` forms a row.
FieldSheetResult DrawFieldSheet(const std::vector<FieldForm>& forms, int32_t columns);
