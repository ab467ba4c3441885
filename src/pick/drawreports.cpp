/*
 * Builds, one string per line, the notice published when a draw is sealed and a draw's certificate
 * drawn from that draw's entries in the log. The certificate gives the people drawn (from the end
 * entry) and what was drawn (from the begin or sealed entry). It then gives the seal's fingerprint
 * and public value, lists each of the draw's entries for an auditor, and closes with the steps to
 * check the draw again. The verdict comes from the caller.
 */
#include "pick/drawreports.h"

#include "pick/drawlog.h"
#include "pick/publicvalue.h"
#include "text/numbers.h"

namespace raffolo {

namespace {

std::string peopleCount(std::int64_t n) {
    // Singular only for exactly one; 0 reads as "0 people".
    return n == 1 ? "1 person" : std::to_string(n) + " people";
}

// How anyone can check a draw again, from the files.
void howToCheck(std::vector<std::string>& lines, bool sealed) {
    lines.push_back("How to check this draw:");
    lines.push_back("1. Take the draw log, the history and the database named above (or a copy");
    lines.push_back("   of the database from before the draw).");
    lines.push_back("2. SHA-256 of the seed must equal the commitment, which was written to the");
    lines.push_back("   log, and flushed to the disk, before anything was drawn.");
    lines.push_back("3. Run the draw again from the seed: HMAC-SHA-256 of the seed over a");
    lines.push_back("   counter gives the stream, 8 bytes at a time give the record numbers,");
    lines.push_back("   as docs/draw-algorithm.md in Raffolo's sources describes step by step");
    lines.push_back("   (with test vectors). The people drawn must be those listed above.");
    lines.push_back("4. The history records listed must be these people's picks on the pick date,");
    lines.push_back("   and SHA-256 of their bytes the history digest.");
    lines.push_back("5. Each entry's chain is SHA-256 of the chain before it and the entry.");
    // Step 6 appears only for a sealed draw, whose stream is keyed not by the seed alone.
    if (sealed) {
        lines.push_back("6. This draw was sealed in advance. Its fingerprint, shown and published");
        lines.push_back("   when it was sealed, is the first 16 hex digits of the chain of its");
        lines.push_back("   \"sealed\" entry. Its stream is keyed not by the seed itself but by");
        lines.push_back("   HMAC-SHA-256(seed, public value, a zero byte, the digest's 32 bytes, the");
        lines.push_back("   count as 8 bytes), the public value written as its numbers in");
        lines.push_back("   ascending order, each followed by \".\", then \"/\". The public value");
        lines.push_back("   must keep the rules its seal states.");
    }
    lines.push_back("Or run: raffolo --check-draws FOLDER   (FOLDER holding draws.log,");
    lines.push_back("history.dat and the database by its file name); it prints a line for each");
    lines.push_back("draw of the log.");
}

// The numbers publicNumbersOf reads from the canonical form, joined with ", "; empty when it
// yields none.
std::string numbersRead(const std::string& canonical) {
    std::string text;
    for (const std::int64_t n : publicNumbersOf(canonical))
        text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

}  // namespace

// Everything comes from the SealedDraw's fields, the fingerprint as stored; the certificate
// instead derives it from the sealed entry's chain.
std::vector<std::string> sealNotice(const SealedDraw& sealed, const std::string& logPath) {
    std::vector<std::string> lines;
    const std::string draw = std::to_string(sealed.draw);
    lines.push_back("Raffolo notice of a sealed draw: draw " + draw);
    // Empty strings are the blank lines between the notice's parts.
    lines.emplace_back();
    lines.push_back("Draw " + draw + " will pick " + peopleCount(sealed.asked) +
                    " at random from the database");
    lines.push_back("    " + sealed.database);
    lines.push_back("as it was when sealed: " + std::to_string(sealed.records) + " records.");
    lines.emplace_back();
    lines.push_back("It runs once, after this public value is known:");
    lines.push_back("    " + sealed.publicSource);
    lines.push_back("    (" + publicRulesText(sealed.publicNumbers, sealed.publicLimits) + ")");
    lines.push_back("Sealed on " + sealed.time + " (UTC).");
    lines.emplace_back();
    lines.push_back("Sealed in advance; the fingerprint of its seal: " + sealed.fingerprint);
    lines.emplace_back();
    lines.push_back("Show or publish this notice before the public value is known. The people");
    lines.push_back("drawn follow from a secret seed fixed now and the public value typed at the");
    lines.push_back("draw: neither the organiser, bound by the seed, nor whoever knows the public");
    lines.push_back("value can choose them. After the draw its certificate, and raffolo");
    lines.push_back("--check-draws, show this same fingerprint.");
    lines.emplace_back();
    lines.push_back("Details for an auditor:");
    lines.push_back("    Draw log: " + logPath);
    lines.push_back("    Digest of the database as sealed: " + sealed.digest);
    lines.push_back("    Commitment to the seed (its SHA-256): " + sealed.commitment);
    return lines;
}

std::vector<std::string> drawCertificate(FileSystem& files, const std::string& logPath,
                                         std::int64_t draw, const std::string& verdict) {
    // Every entry of the log, lines and all, is held at once.
    const DrawLogContents contents = readDrawLog(files, logPath);
    std::vector<const DrawLogEntry*> entries;
    const DrawLogEntry* sealed = nullptr;
    const DrawLogEntry* begin = nullptr;
    const DrawLogEntry* end = nullptr;
    // The draw's entries are gathered in log order. Of each kind (sealed, begin, end) only the
    // first feeds the summary, though every one is listed among the details.
    for (const DrawLogEntry& entry : contents.entries) {
        if (entry.draw != draw) continue;
        entries.push_back(&entry);
        if (entry.kind == kSealedEntryKind && sealed == nullptr) sealed = &entry;
        if (entry.kind == "begin" && begin == nullptr) begin = &entry;
        if (entry.kind == "end" && end == nullptr) end = &entry;
    }
    std::vector<std::string> lines;
    lines.push_back("Raffolo draw certificate: draw " + std::to_string(draw));
    lines.emplace_back();
    lines.push_back("Verdict: " + verdict);
    lines.emplace_back();

    // The people drawn first: what the certificate is for.
    std::vector<std::string> picks;
    // rfind at position 0 is a prefix test. What follows the five characters of "pick " is kept,
    // so "pick X" is shown as "1. record X".
    if (end != nullptr)
        for (const std::string& text : end->lines)
            if (text.rfind("pick ", 0) == 0) picks.push_back(text.substr(5));
    if (picks.empty()) {
        // No end entry means the draw has not ended; an end entry without pick lines means it
        // ended with nobody drawn.
        lines.push_back(end == nullptr ? "Nobody has been drawn yet." : "Nobody was drawn.");
    } else {
        lines.push_back("The people drawn, in the order drawn (record number, then the person):");
        for (std::size_t i = 0; i < picks.size(); ++i)
            lines.push_back("    " + std::to_string(i + 1) + ". record " + picks[i]);
    }
    lines.emplace_back();

    // The begin entry is preferred for asked, database and records; a draw that is only sealed so
    // far falls back to its sealed entry.
    const DrawLogEntry* first = begin != nullptr ? begin : sealed;
    if (first != nullptr) {
        lines.push_back("What was drawn: " +
                        peopleCount(wholeNumberOf(first->value("asked"))) +
                        " asked for, at random, from the database");
        lines.push_back("    " + first->value("database"));
        lines.push_back("which held " + first->value("records") + " records" +
                        (end != nullptr ? "; the draw ended: " + end->value("outcome") : "") + ".");
        if (begin != nullptr)
            lines.push_back("Drawn on " + begin->value("time") + " (UTC); pick date " +
                            begin->value("pick-date") + ".");
    }
    if (sealed != nullptr) {
        lines.push_back("Sealed in advance on " + sealed->value("time") +
                        " (UTC); the fingerprint of its seal: " + sealFingerprint(sealed->chain));
        // The public source and rules come from the SealedDraw built from the sealed entry.
        const SealedDraw seal = sealedDrawFrom(*sealed);
        lines.push_back("The public value: " + seal.publicSource + " (" +
                        publicRulesText(seal.publicNumbers, seal.publicLimits) + ").");
        // The value as read needs the begin entry, which a draw that is only sealed does not have
        // yet.
        if (begin != nullptr) {
            const std::string value = begin->value("public-value");
            lines.push_back("As read at the draw: " + numbersRead(value) +
                            "; its form for the draw: " + value);
        }
    }
    // The last of this draw's entries in log order; its chain follows from every entry before it
    // in the log.
    if (!entries.empty())
        lines.push_back("Fingerprint of the log after it: " + sealFingerprint(entries.back()->chain));
    lines.emplace_back();

    lines.push_back("Details for an auditor: the draw's entries in the draw log");
    lines.push_back("Draw log: " + logPath);
    for (const DrawLogEntry* entry : entries) {
        lines.emplace_back();
        lines.push_back("Entry \"" + entry->kind + "\" at line " +
                        std::to_string(entry->lineNumber) + " of the log:");
        for (const std::string& text : entry->lines) {
            // The batch entries' stamps are for completing a stopped pick only.
            if (text.rfind("stamp ", 0) == 0) continue;
            lines.push_back("    " + text);
        }
        lines.push_back("    chain " + entry->chain);
    }
    lines.emplace_back();
    howToCheck(lines, sealed != nullptr);
    return lines;
}

}  // namespace raffolo
