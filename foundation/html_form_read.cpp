// Reading a form page's values into record text.
#include "foundation/html_form_read.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "foundation/html_escape.h"
#include "foundation/html_form_tags.h"
#include "foundation/html_scanners.h"
#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"

namespace foundation {

namespace {

std::tm LocalNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(platform::CurrentClock().Now());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string TodayText() {
    const std::tm local = LocalNow();
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    return text;
}

std::string TimeText() {
    const std::tm local = LocalNow();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void AddLine(std::string_view name, std::string_view value, std::string& record) {
    record.append(name);
    record.append(": ");
    record.append(value);
    record.append("\r\n");
}

// Every lone CR or LF becomes CR LF, so the text reads back as one record value.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

void ReadInput(std::string_view tag, std::string& record) {
    const std::string name = GetAttributeValue(tag, "name");
    if (name.empty()) return;
    std::string value = DecodeHtml(GetAttributeValue(tag, "value"));
    if (IsChoiceInput(tag)) {
        if (HasAttribute(tag, "checked")) {
            AddLine(name, value, record);
        } else if (FindStringNoCase(GetAttributeValue(tag, "type"), "checkbox") != std::string_view::npos) {
            AddLine(name, "", record);
        }
        return;
    }
    if (value.empty() && platform::EqualsNoCase(name, "creation_date")) value = TodayText();
    if (value.empty() && platform::EqualsNoCase(name, "creation_time")) value = TimeText();
    AddLine(name, value, record);
}

bool IsPlaceholder(std::string_view page, const SelectElement& element, const SelectOption& option) {
    return &option == &element.options.front() &&
           FindStringNoCase(OptionText(page, option), "select") != std::string_view::npos;
}

}  // namespace

std::optional<std::string> ExtractRecordFromFormHtml(std::string_view page, bool keep_placeholder) {
    std::string text(page);
    RemoveHtmlComments(text);
    const std::size_t form = FindFormStart(text);
    if (form == std::string::npos) return std::nullopt;
    std::string record;
    std::size_t from = form;
    while (const auto field = FindNextFieldTag(text, from)) {
        const std::string_view tag = field->span.Text(text);
        from = field->span.end;
        switch (field->kind) {
            case FieldTagKind::Input:
                ReadInput(tag, record);
                break;
            case FieldTagKind::TextArea: {
                const auto close = FindNextTag(text, "</textarea", field->span.end);
                const std::size_t end = close ? close->start : text.size();
                const std::string name = GetAttributeValue(tag, "name");
                if (!name.empty())
                    AddLine(name, WithCrLf(DecodeHtml(std::string_view(text).substr(from, end - from))), record);
                from = close ? close->end : text.size();
                break;
            }
            case FieldTagKind::Select: {
                const auto element = ReadSelectElement(text, field->span);
                if (!element) return record;  // an unclosed select ends the work
                from = element->end;
                const std::string name = GetAttributeValue(tag, "name");
                if (name.empty()) break;
                const SelectOption* selected = nullptr;
                for (const auto& option : element->options) {
                    if (HasAttribute(std::string_view(text).substr(option.start, option.tag_end - option.start),
                                     "selected")) {
                        selected = &option;
                        break;
                    }
                }
                if (!selected) {
                    AddLine(name, "", record);
                } else if (keep_placeholder || !IsPlaceholder(text, *element, *selected)) {
                    AddLine(name, OptionText(text, *selected), record);
                }
                break;
            }
        }
    }
    return record;
}

}  // namespace foundation
