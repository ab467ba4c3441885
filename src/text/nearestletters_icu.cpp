#include "text/nearestletters.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace raffolo {

namespace {

icu::UnicodeString fromCodes(std::u32string_view text) {
    return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                         static_cast<int32_t>(text.size()));
}

std::u32string toCodes(const icu::UnicodeString& text) {
    std::u32string codes(static_cast<std::size_t>(text.countChar32()), U'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = text.toUTF32(reinterpret_cast<UChar32*>(codes.data()),
                                        static_cast<int32_t>(codes.size()), status);
    codes.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return codes;
}

// The one transliterator, made on first use (loading its rules takes a
// moment). ICU does not promise that one transliterator serves two threads
// at once, so each use holds the lock.
class Transliteration {
public:
    static Transliteration& instance() {
        static Transliteration one;
        return one;
    }

    // False when ICU could not make the transliterator (its data missing):
    // `text` is then left as it is.
    bool apply(icu::UnicodeString& text) {
        const std::lock_guard lock(mutex_);
        if (!toAscii_) return false;
        toAscii_->transliterate(text);
        return true;
    }

private:
    Transliteration() {
        UErrorCode status = U_ZERO_ERROR;
        toAscii_.reset(icu::Transliterator::createInstance(
            icu::UnicodeString(u"Any-Latin; Latin-ASCII; [:Nonspacing Mark:] Remove"),
            UTRANS_FORWARD, status));
        if (U_FAILURE(status)) toAscii_.reset();
    }

    std::mutex mutex_;
    std::unique_ptr<icu::Transliterator> toAscii_;
};

bool anyCased(std::u32string_view run) {
    for (const char32_t c : run)
        if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED)) return true;
    return false;
}

}  // namespace

bool transliterates() {
    return true;
}

std::u32string composed(std::u32string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::u32string(text);
    const icu::UnicodeString result = nfc->normalize(fromCodes(text), status);
    return U_SUCCESS(status) ? toCodes(result) : std::u32string(text);
}

std::u32string nearestLetters(std::u32string_view run) {
    icu::UnicodeString text = fromCodes(run);
    if (!Transliteration::instance().apply(text)) return std::u32string(run);
    if (!anyCased(run)) text.toTitle(nullptr, icu::Locale::getRoot());
    return toCodes(text);
}

}  // namespace raffolo
