// Arbitrary text and delimiters through the word utilities: the counts and the words agree.
#include "common/text/codepage.h"
#include "common/text/words.h"

#include <cstdint>
#include <cstdlib>

extern "C" int NvFuzzWords(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: how many of the following bytes form the delimiter set.
    const size_t nd = std::min<size_t>(data[0] % 4, size - 1);
    // The set holds zero to three bytes. With size 3 and a first byte of 7, 7 % 4 gives 3, capped
    // to 2, so both remaining bytes are delimiters and the text is empty.
    nv::CharSet delims;
    for (size_t i = 0; i < nd; ++i)
        delims.add(data[1 + i]);
    const QString text = nv::codepage::fromAnsi(
        QByteArrayView(reinterpret_cast<const char *>(data + 1 + nd), qsizetype(size - 1 - nd)));

    const unsigned count = nv::CountWordsL(text, delims);
    // Runs one past the count, so that the missing word is checked too: it must be empty and have
    // start 0.
    for (unsigned n = 1; n <= count + 1; ++n) {
        const QString w = nv::NthWordL(n, text, delims);
        const unsigned start = nv::WordStartL(n, text, delims);
        if ((n <= count) != !w.isEmpty() || (start == 0) != w.isEmpty())
            std::abort();
        // Word starts count from 1, hence the minus one.
        if (start && QStringView(text).mid(start - 1, w.size()) != w)
            std::abort();
        // Tested after the checks, so word 65 is the last one looked at however long the text is.
        if (n > 64)
            break;
    }
    if (nv::CountWords(text, delims) > count || nv::NthWord(0, text, delims) != QString())
        std::abort();
    const QString joined = nv::DeleteChars(text, delims);
    if (joined.size() > text.size())
        std::abort();
    (void)nv::ReplaceChars(text, text.left(3), text.mid(3, 3));
    (void)nv::OemTitleToAnsi(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
