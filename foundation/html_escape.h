// The one escape and decode pair for values that go into HTML pages and come back out of them.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// `& < > " '` as `&amp; &lt; &gt; &quot; &#39;`; every other byte stays, so the text is safe in element content
// and in a double- or single-quoted attribute value.
std::string EscapeHtml(std::string_view text);

// Turns `&amp; &lt; &gt; &quot; &#39; &apos; &nbsp;` and numeric references (`&#65;`, `&#x41;`) into their
// characters, numeric ones and `&nbsp;` as UTF-8. A reference that is unknown, lacks its ";" or names no
// character (0, a surrogate, beyond U+10FFFF) stays as written.
std::string DecodeHtml(std::string_view text);

}  // namespace foundation
