/*
 * Checks the search over a translator's views: finding plain, whole-word and regular-expression
 * patterns in texts and in read-only reference texts, replacing all matches or one, and the row
 * filters and counts. Texts builds the views over FF8Text objects that it owns. The search gets
 * pointers to those objects through set_views, so the test reads its edits straight back from
 * them. Each test makes a fresh Texts and TranslatorSearch. Where needed, it then calls
 * set_references, set_code_check and set_width_check before find, replace or the filters.
 */
#include "translatorsearch.h"
#include "translatortestutil.h"

#include "ff8text.h"

#include <QtTest>
#include <deque>

using namespace translatortest;

namespace {

// Two views of live texts, as a kind hands them to the window.
struct Texts {
    // The deque owns every FF8Text while the views hold raw pointers into it. std::deque keeps
    // references to existing elements valid when emplace_back adds at the end, so pointers taken
    // earlier stay good as the store grows. A vector could reallocate and leave them dangling.
    std::deque<FF8Text> store;
    QList<TranslatorView> views;
    // Makes one view per string list, numbered from 0 and titled "View 0", "View 1". Each text is
    // encoded through zt with the shared game data. Its index is its place within its own view, so
    // the first text of every view gets index 0.
    explicit Texts(const QList<QStringList>& strings)
    {
        int id = 0;
        for (const QStringList& view : strings) {
            TranslatorView made{id, QStringLiteral("View %1").arg(id), SectionType::FF8_TEXT, {}, QString()};
            for (const QString& text : view) {
                // The last constructor argument is the text's index in the view, taken before the
                // pointer is appended, so it runs 0, 1, 2 in each view.
                store.emplace_back(game_data(), 0, zt(text), int(made.texts.size()));
                made.texts.append(&store.back());
            }
            views.append(made);
            ++id;
        }
    }
    // Reads a text back through the pointer the view holds, so it shows whatever the search wrote
    // into the shared FF8Text.
    QString text(int view, int index) const { return views[view].texts[index]->get_str(); }
};

// Six texts in two views. "Fire" and "fire" differ only by case, while "Firaga" and "Campfire"
// hold the letters without being the word. Text 0.2 holds a line-break marker and text 1.1 holds a
// code. In the C++ literal "\\n" is a backslash and an n, which the text reads as its line break.
const QList<QStringList> SAMPLE{
    {"Fire", "Firaga hits", "fire\\nbreath"},
    {"Blizzard", "Fire{Squall}", "Campfire"},
};

using Mode = TranslatorSearchQuery::Mode;
using Scope = TranslatorSearchQuery::Scope;

// Writes each match as "view.text[r]@start+length", with r only for a reference match, and joins
// them with spaces so a whole result compares as one string. For example, a match at 0 of length 3
// in reference text 2 of view 0 becomes "0.2r@0+3".
QString describe(const QList<TranslatorMatch>& matches)
{
    QStringList out;
    for (const TranslatorMatch& m : matches)
        out.append(QStringLiteral("%1.%2%3@%4+%5").arg(m.view).arg(m.text).arg(m.in_reference ? "r" : "").arg(m.start).arg(m.length));
    return out.join(' ');
}

} // namespace

class TranslatorSearchTest : public QObject {
    Q_OBJECT

private slots:
    void find_across_views_data();
    void find_across_views();
    void invalid_regular_expression_changes_nothing();
    void replace_all_data();
    void replace_all();
    void replace_refused_for_an_unencodable_text();
    void replace_one_and_read_only_references();
    void filters_and_counts();
};

void TranslatorSearchTest::find_across_views_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("matches");
    // "fir" in any case starts five texts at 0, except "Campfire", where it begins after "Camp",
    // at 4. "Blizzard" has no match.
    QTest::newRow("plain, any case") << "fir" << int(Mode::Plain) << false << int(Scope::Texts)
                                     << "0.0@0+3 0.1@0+3 0.2@0+3 1.1@0+3 1.2@4+3";
    QTest::newRow("plain, case") << "Fir" << int(Mode::Plain) << true << int(Scope::Texts) << "0.0@0+3 0.1@0+3 1.1@0+3";
    // A word may end at a code; "Campfire" and "Firaga" are not the word.
    QTest::newRow("whole word") << "fire" << int(Mode::WholeWord) << false << int(Scope::Texts)
                                << "0.0@0+4 0.2@0+4 1.1@0+4";
    // A code counts as a whole word on its own: in "Fire{Squall}" it starts at 4, right after
    // "Fire", and spans its 8 characters.
    QTest::newRow("whole word, a code") << "{Squall}" << int(Mode::WholeWord) << false << int(Scope::Texts) << "1.1@4+8";
    // Line breaks are line breaks: the marker counts as one character.
    QTest::newRow("regex over a line break") << "e\\nb" << int(Mode::RegularExpression) << false << int(Scope::Texts)
                                             << "0.2@3+3";
    // "^" matches only where a text begins, so "breath" after the break in 0.2 is left out, and
    // any case lets "Blizzard" match.
    QTest::newRow("regex anchored per text") << "^b" << int(Mode::RegularExpression) << false << int(Scope::Texts)
                                             << "1.0@0+1";
    // "x*" matches the empty string everywhere; with those dropped the result is empty and carries
    // no error.
    QTest::newRow("empty matches skipped") << "x*" << int(Mode::RegularExpression) << false << int(Scope::Texts) << "";
    // Only view 0 has references in this test, so "Feu" (0.0r) and "feu\nsouffle" (0.2r) match and
    // "Foudre" does not.
    QTest::newRow("references") << "feu" << int(Mode::Plain) << false << int(Scope::References) << "0.0r@0+3 0.2r@0+3";
    // With both scopes, each text's match comes before its reference's match, view by view. In
    // view 1, "Blizzard" and "Campfire" do not start with f, and there is no reference to search.
    QTest::newRow("both") << "^f" << int(Mode::RegularExpression) << false << int(Scope::Both)
                          << "0.0@0+1 0.0r@0+1 0.1@0+1 0.1r@0+1 0.2@0+1 0.2r@0+1 1.1@0+1";
    // An empty pattern finds nothing and is not an error.
    QTest::newRow("empty pattern") << "" << int(Mode::Plain) << false << int(Scope::Both) << "";
}

void TranslatorSearchTest::find_across_views()
{
    QFETCH(QString, pattern);
    QFETCH(int, mode);
    QFETCH(bool, match_case);
    QFETCH(int, scope);
    QFETCH(QString, matches);
    Texts texts(SAMPLE);
    TranslatorSearch search;
    search.set_views(texts.views);
    // The reference lacks the second view: only the first is matched there.
    search.set_references({{"Feu", "Foudre", "feu\\nsouffle"}});
    // The query is built as pattern, mode, match case and scope, in that order; the int columns
    // are cast back to the enums.
    const TranslatorFindResult result =
        search.find({pattern, Mode(mode), match_case, Scope(scope)});
    QCOMPARE(result.error, QString());
    QCOMPARE(describe(result.matches), matches);
    // Limited to the rows shown.
    const TranslatorFindResult shown = search.find({pattern, Mode(mode), match_case, Scope(scope)},
                                                   [](int view, int) { return view == 1; });
    // The second find passes a predicate over (view, text) that keeps only rows of view 1, so
    // every match it returns must lie there. For the references row there is no reference in view
    // 1, so the loop checks nothing.
    for (const TranslatorMatch& m : shown.matches)
        QCOMPARE(m.view, 1);
}

void TranslatorSearchTest::invalid_regular_expression_changes_nothing()
{
    Texts texts(SAMPLE);
    TranslatorSearch search;
    search.set_views(texts.views);
    const TranslatorSearchQuery query{"(fire", Mode::RegularExpression, false, Scope::Texts};
    // A malformed pattern gives an empty match list and an error text, not an exception.
    const TranslatorFindResult result = search.find(query);
    QVERIFY(result.matches.isEmpty());
    QVERIFY2(result.error.startsWith("Invalid regular expression: missing closing parenthesis (at position 5)"),
             qPrintable(result.error));
    // replace_all with the same broken query reports the same error text, changes no text and
    // leaves the first text as it was.
    const TranslatorReplaceReport report = search.replace_all(query, "x");
    QCOMPARE(report.error, result.error);
    QCOMPARE(report.texts_changed, 0);
    QCOMPARE(texts.text(0, 0), QStringLiteral("Fire"));
    // In plain mode the same characters are only characters.
    QCOMPARE(search.find({"(fire", Mode::Plain, false, Scope::Texts}).error, QString());
}

void TranslatorSearchTest::replace_all_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("after"); // the six texts, views in order
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("replacements");
    // Plain "fire" in any case appears once in each of four texts; "Firaga" holds "Fira", not
    // "fire". "Campfire" becomes "CampFeu", giving 4 texts and 4 replacements.
    QTest::newRow("plain, any case")
        << "fire" << int(Mode::Plain) << "Feu"
        << QStringList{"Feu", "Firaga hits", "Feu\\nbreath", "Blizzard", "Feu{Squall}", "CampFeu"} << 4 << 4;
    // Whole word drops "Campfire", whose "fire" follows letters, so 3 texts change.
    QTest::newRow("whole word")
        << "fire" << int(Mode::WholeWord) << "Feu"
        << QStringList{"Feu", "Firaga hits", "Feu\\nbreath", "Blizzard", "Feu{Squall}", "Campfire"} << 3 << 3;
    // Groups, and a line break written as \n in the replacement.
    QTest::newRow("regex groups")
        << "(\\w+)\\n(\\w+)" << int(Mode::RegularExpression) << "\\2\\n\\1"
        << QStringList{"Fire", "Firaga hits", "breath\\nfire", "Blizzard", "Fire{Squall}", "Campfire"} << 1 << 1;
    // The whole code is swapped as one unit, only in 1.1.
    QTest::newRow("a code kept whole")
        << "{Squall}" << int(Mode::Plain) << "{Rinoa}"
        << QStringList{"Fire", "Firaga hits", "fire\\nbreath", "Blizzard", "Fire{Rinoa}", "Campfire"} << 1 << 1;
    // "i" appears twice in "Firaga hits" and once in each of Fire, fire\nbreath, Blizzard,
    // Fire{Squall} and Campfire. That makes 6 texts changed and 7 replacements.
    QTest::newRow("several in one text")
        << "i" << int(Mode::Plain) << "y"
        << QStringList{"Fyre", "Fyraga hyts", "fyre\\nbreath", "Blyzzard", "Fyre{Squall}", "Campfyre"} << 6 << 7;
}

void TranslatorSearchTest::replace_all()
{
    QFETCH(QString, pattern);
    QFETCH(int, mode);
    QFETCH(QString, replacement);
    QFETCH(QStringList, after);
    QFETCH(int, changed);
    QFETCH(int, replacements);
    Texts texts(SAMPLE);
    TranslatorSearch search;
    search.set_views(texts.views);
    // Every row of the table replaces in any case over the texts only; no references are set.
    const TranslatorReplaceReport report = search.replace_all({pattern, Mode(mode), false, Scope::Texts}, replacement);
    QCOMPARE(report.error, QString());
    QVERIFY(report.refused.isEmpty());
    // Collects the six texts view by view, in the order the "after" column lists them.
    QStringList now;
    for (int v = 0; v < 2; ++v)
        for (int t = 0; t < 3; ++t)
            now.append(texts.text(v, t));
    QCOMPARE(now, after);
    QCOMPARE(report.texts_changed, changed);
    QCOMPARE(report.replacements, replacements);
    // Each text starts unedited, so the edited count equals the number of texts changed.
    QCOMPARE(search.counts().edited, changed);
}

void TranslatorSearchTest::replace_refused_for_an_unencodable_text()
{
    Texts texts(SAMPLE);
    TranslatorSearch search;
    search.set_views(texts.views);
    // Only the texts holding "hits" would get the euro; the others are replaced.
    const TranslatorReplaceReport report =
        search.replace_all({"(hits|breath)", Mode::RegularExpression, false, Scope::Texts}, "\\1 5€");
    // "(hits|breath)" matches in 0.1 and 0.2, and the replacement "\1 5€" puts the euro into both.
    // The font lacks it, so both texts are refused and none change. The refused list comes in
    // view-then-text order, each entry with the codec's reason.
    QCOMPARE(report.texts_changed, 0);
    QCOMPARE(report.refused.size(), 2);
    QCOMPARE(report.refused[0].view, 0);
    QCOMPARE(report.refused[0].text, 1);
    QCOMPARE(report.refused[0].reason, QStringLiteral("the game's font has no character '€' (U+20AC)"));
    QCOMPARE(texts.text(0, 1), QStringLiteral("Firaga hits"));
    // A lone brace is refused too; the texts refused stay as they were, the rest goes through.
    const TranslatorReplaceReport braces = search.replace_all({"Fire", Mode::WholeWord, true, Scope::Texts}, "Fire}");
    QCOMPARE(braces.refused.size(), 2);
    QCOMPARE(texts.text(0, 0), QStringLiteral("Fire"));
    // Only "Blizzard" (1.0) changes, and the edited count of 1 shows that the refused replacements
    // left no texts marked edited.
    QCOMPARE(search.replace_all({"Blizzard", Mode::Plain, true, Scope::Texts}, "Glace").texts_changed, 1);
    QCOMPARE(search.counts().edited, 1);
}

void TranslatorSearchTest::replace_one_and_read_only_references()
{
    Texts texts(SAMPLE);
    TranslatorSearch search;
    search.set_views(texts.views);
    // References cover texts 0 and 1 of view 0 only.
    search.set_references({{"Feu", "fire"}});
    const TranslatorSearchQuery query{"fire", Mode::Plain, false, Scope::Both};
    const QList<TranslatorMatch> matches = search.find(query).matches;
    // "Feu" (0.0r) holds no "fire" and "Firaga" (0.1) has no "fire", so five matches remain.
    // matches[1] is the reference match and matches[4] is "fire" at 4 in "Campfire".
    QCOMPARE(describe(matches), QStringLiteral("0.0@0+4 0.1r@0+4 0.2@0+4 1.1@0+4 1.2@4+4"));
    // replace_one returns nullopt on success and a reason otherwise; a match in a reference is
    // always refused and the reference stays "fire".
    QCOMPARE(search.replace_one(query, matches[1], "x"), std::optional<QString>("the reference texts are read-only"));
    QCOMPARE(search.reference(0, 1), std::optional<QString>("fire"));
    QCOMPARE(search.replace_one(query, matches[4], "fyre"), std::nullopt);
    QCOMPARE(texts.text(1, 2), QStringLiteral("Campfyre"));
    // The same match again: the text no longer holds it.
    QCOMPARE(search.replace_one(query, matches[4], "fyre"), std::optional<QString>("the text no longer holds the match"));
    // matches[2] is 0.2; the euro is refused with the codec's reason, the text is kept, and the
    // edited count stays at the single Campfire change.
    QCOMPARE(search.replace_one(query, matches[2], "€"),
             std::optional<QString>("the game's font has no character '€' (U+20AC)"));
    QCOMPARE(texts.text(0, 2), QStringLiteral("fire\\nbreath"));
    QCOMPARE(search.counts().edited, 1);
}

void TranslatorSearchTest::filters_and_counts()
{
    Texts texts(SAMPLE);
    TranslatorSearch search;
    search.set_views(texts.views);
    // With no references and no checks set, only the Edited filter is offered.
    QVERIFY(search.can_filter(TranslatorFilter::Edited));
    QVERIFY(!search.can_filter(TranslatorFilter::Untranslated));
    QVERIFY(!search.can_filter(TranslatorFilter::CodeDifferences));
    QVERIFY(!search.can_filter(TranslatorFilter::TooWide));

    // The reference: view 0 equal on text 0, the second view has one text only.
    search.set_references({{"Fire", "Firaga", "fire\\nbreath"}, {"Blizzard{Squall}"}});
    // set_str on the shared text is an edit the search sees, because it compares against the text
    // as first built.
    texts.views[0].texts[2]->set_str("feu\\nsouffle");
    // The code check flags a text whose number of '{' differs from its reference's. It
    // dereferences search.reference directly, so it relies on the search calling it only for texts
    // that have a reference.
    search.set_code_check([&](int view, int text) {
        return texts.text(view, text).count('{') != search.reference(view, text)->count('{');
    });
    // The width check flags texts longer than 10 characters; the marker "\\n" counts as its two
    // characters here.
    search.set_width_check([&](int view, int text) { return texts.text(view, text).size() > 10; });
    for (const TranslatorFilter filter : {TranslatorFilter::Untranslated, TranslatorFilter::CodeDifferences,
                                          TranslatorFilter::TooWide})
        QVERIFY(search.can_filter(filter));
    // Lists the shown rows of a filter as "view.text", view by view.
    const auto rows = [&](TranslatorFilter filter) {
        QStringList out;
        const QList<QList<bool>> shown = search.shown_rows(filter);
        for (int v = 0; v < shown.size(); ++v)
            for (int t = 0; t < shown[v].size(); ++t)
                if (shown[v][t])
                    out.append(QStringLiteral("%1.%2").arg(v).arg(t));
        return out.join(' ');
    };
    QCOMPARE(rows(TranslatorFilter::All), QStringLiteral("0.0 0.1 0.2 1.0 1.1 1.2"));
    // Only 0.2 differs from what it held when built.
    QCOMPARE(rows(TranslatorFilter::Edited), QStringLiteral("0.2"));
    // Untranslated means equal to the reference: only "Fire" (0.0) matches. "Firaga hits" and
    // "Blizzard" differ from "Firaga" and "Blizzard{Squall}", and 0.2 was just changed.
    QCOMPARE(rows(TranslatorFilter::Untranslated), QStringLiteral("0.0"));
    // 1.0 "Blizzard" has no brace against one in its reference; 1.1 and 1.2 have no reference and
    // are never flagged.
    QCOMPARE(rows(TranslatorFilter::CodeDifferences), QStringLiteral("1.0")); // texts past the reference have none
    // "Firaga hits" is 11 characters, "feu\nsouffle" 12 and "Fire{Squall}" 12, all over 10; the
    // other three texts are 8 or fewer.
    QCOMPARE(rows(TranslatorFilter::TooWide), QStringLiteral("0.1 0.2 1.1"));
    // The counts agree with the filters above: six texts in all, 1 edited, 1 untranslated, 1 code
    // difference and 3 too wide.
    const TranslatorTextCounts counts = search.counts();
    QCOMPARE(counts.texts, 6);
    QCOMPARE(counts.edited, 1);
    QCOMPARE(counts.untranslated, 1);
    QCOMPARE(counts.code_differences, 1);
    QCOMPARE(counts.too_wide, 3);
    // Edited is measured against the file as opened: typing it back makes it unedited.
    texts.views[0].texts[2]->set_str("fire\\nbreath");
    QCOMPARE(search.counts().edited, 0);
}

// QTEST_APPLESS_MAIN makes no application object; the search needs none.
QTEST_APPLESS_MAIN(TranslatorSearchTest)
#include "translatorsearch_test.moc"
