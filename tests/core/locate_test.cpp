/*
 * Checks the Locate command. locateItem formats one person as a fixed-width list item ending in a
 * record number, and recordNumberOfItem reads that number back. matchesPrefix compares a search
 * text with a person's names. searchPeople lists the items of the matching records in a people
 * file. chooseForEditing loads a chosen record into the application state. The search tests map
 * listed items back to records through recordNumberOfItem, so the item format and the parser must
 * agree.
 */
#include "commands/locate.h"

#include <gtest/gtest.h>

#include "peoplefixture.h"
#include "files/fileerror.h"
#include "text/fixedtext.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using namespace testing;

TEST(LocateItemTest, FixedWidthItemWithSignedNumber) {
    const std::string item = locateItem(makePerson({"", "Lee", "Ann", "Dover"}), 7);
    // LastName 25, ", ", FirstName 25, " - ", City 25, " - ", then the number with a space in
    // front for its sign: 83 + 2 = 85 characters.
    EXPECT_EQ(item, "Lee" + std::string(22, ' ') + ", Ann" + std::string(22, ' ') + " - Dover" +
                        std::string(20, ' ') + " -  7");
    EXPECT_EQ(item.size(), 85u);
    // The number is not cut to a width: " 12345" takes six characters, 83 + 6 = 89.
    EXPECT_EQ(locateItem(makePerson({"", "Lee", "Ann"}), 12345).size(), 89u);
}

// The match text is the trimmed LastName, a comma and the trimmed FirstName
// ("Lee,Ann" for "  Lee " and " Ann"); a search matches its beginning.
TEST(LocateItemTest, MatchesTheBeginningOfTheTrimmedNames) {
    struct Case {
        const char* last;
        const char* first;
        const char* search;
        bool matches;
    };
    for (const Case c : {
             Case{"  Lee ", " Ann", "", true},
             Case{"  Lee ", " Ann", "Le", true},
             Case{"  Lee ", " Ann", "Lee", true},
             Case{"  Lee ", " Ann", "Lee,", true},
             Case{"  Lee ", " Ann", "Lee,A", true},
             Case{"  Lee ", " Ann", "Lee,Ann", true},
             Case{"  Lee ", " Ann", "Lee,Ann ", false},
             Case{"  Lee ", " Ann", "Lee,Anna", false},
             Case{"  Lee ", " Ann", "Lee ", false},
             Case{"  Lee ", " Ann", "Lee, Ann", false},
             Case{"  Lee ", " Ann", "  Lee", false},
             Case{"  Lee ", " Ann", "lee", false},
             Case{"Leeds", "Ann", "Lee,", false},
             Case{"Lee", "", "Lee,", true},
             Case{"", "Ann", ",Ann", true},
             Case{"", "Ann", "Ann", false},
         }) {
        // Only LastName and FirstName are set. The search text is used as given and compared case
        // by case, so a leading space, a space after the comma or a lower-case letter fails.
        const PersonRecord p = makePerson({"", c.last, c.first});
        EXPECT_EQ(matchesPrefix(p.data(), c.search), c.matches)
            << '"' << c.last << "\", \"" << c.first << "\" against \"" << c.search << '"';
    }
}

TEST(LocateItemTest, RecordNumberIsTakenAfterTheLastSpace) {
    struct Case {
        std::string item;
        std::int32_t number;
    };
    for (const Case& c : {Case{locateItem(makePerson({"", "Lee", "Ann"}), 12), 12},
                          Case{locateItem(makePerson({"", "Lee", "Ann"}), 7) + "   ", 7},
                          Case{"42", 42}, Case{"van Dyke , x - y - 3.5", 4}, Case{"a b", 0}}) {
        EXPECT_EQ(recordNumberOfItem(c.item), c.number) << c.item;
    }
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Record 3 is marked omitted, yet the searches below still list it. Record 2 differs from
        // record 1 only in the case of its first letter.
        writePeople(path,
                    {{"", "Smith", "John"},
                     {"", "smith", "Sam"},
                     {.lastName = "Smythe", .firstName = "Joan", .city = "Salem", .omit = "Y"},
                     {"", "Smith", "Joan"},
                     {"", "Jones", "Ann"}});
    }
    // The record numbers the search lists, in the order found.
    std::vector<std::int32_t> numbersFor(const std::string& text) {
        std::vector<std::int32_t> numbers;
        for (const std::string& item : searchPeople(systemFiles(), path, text, lastRead))
            numbers.push_back(recordNumberOfItem(item));
        return numbers;
    }

    TempFolder folder;
    // Declared after folder, so folder already exists when this initializer calls it.
    std::string path = folder.file("club.dat");
    PersonRecord lastRead;
};

TEST_F(SearchTest, MatchesTheBeginningOfLastNameCommaFirstName) {
    using Numbers = std::vector<std::int32_t>;
    EXPECT_EQ(numbersFor("Sm"), (Numbers{1, 3, 4}));
    // Unlike matchesPrefix, the search trims its text first, so surrounding spaces change nothing.
    EXPECT_EQ(numbersFor("  Sm  "), (Numbers{1, 3, 4}));
    EXPECT_EQ(numbersFor("sm"), (Numbers{2}));
    EXPECT_EQ(numbersFor("Smith,J"), (Numbers{1, 4}));
    EXPECT_EQ(numbersFor("Smith,Joa"), (Numbers{4}));
    EXPECT_EQ(numbersFor("Smith, J"), (Numbers{}));
    EXPECT_EQ(numbersFor("Smith,"), (Numbers{1, 4}));
    EXPECT_EQ(numbersFor("Smith,Joann"), (Numbers{}));
    EXPECT_EQ(numbersFor(""), (Numbers{1, 2, 3, 4, 5}));
    EXPECT_EQ(numbersFor("   "), (Numbers{1, 2, 3, 4, 5}));
    // The last search read every record, so this holds record 5.
    EXPECT_EQ(lastRead, makePerson({"", "Jones", "Ann"}));
}

TEST_F(SearchTest, PartRecordAtTheEndIsNotListed) {
    // The extra bytes make only part of a record, so the count stays at five.
    folder.write("club.dat", folder.read("club.dat") + std::string(300, 'S'));
    EXPECT_EQ(numbersFor("").size(), 5u);
}

TEST_F(SearchTest, ChoosingSetsEditModeOnlyForARecordInTheFile) {
    AppState state = stateFor(path, 1);
    chooseForEditing(state, 4);
    EXPECT_EQ(state.currentRecord, 4);
    EXPECT_TRUE(state.editMode);
    EXPECT_EQ(state.currentPerson, makePerson({"", "Smith", "Joan"}));

    AppState other = stateFor(path, 2);
    // Record numbers start at 1. A number past the last record, or 0, throws FileError and leaves
    // the state as it was.
    EXPECT_THROW(chooseForEditing(other, 6), FileError);
    EXPECT_THROW(chooseForEditing(other, 0), FileError);
    EXPECT_EQ(other.currentRecord, 2);
    EXPECT_FALSE(other.editMode);
}

}  // namespace
}  // namespace raffolo
