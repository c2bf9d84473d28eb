/*
 * Builds a sample school database from a seed. MakeSchool fills a Data table with one row per
 * person and four side tables whose rows carry the same person key, drawing each choice from a
 * seeded Rng. Surnames, and first names that replace a repeated full name, come from weighted
 * lists through running sums and a binary search. A second generator makes those redraws, so
 * collisions never shift the main sequence of draws. AsciiFold turns names into e-mail local
 * parts, and RankColumn turns a column's values into ranks in which equal sort keys share a
 * number.
 */
#include "tools/pvsample/SampleData.h"

#include "platform/base/textcase.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace pvsample {

// Adds a fixed odd increment to the 64-bit state and returns that new state mixed through two
// xor-shift-and-multiply rounds and a final xor-shift, so the same starting state always yields
// the same sequence.
uint64_t Rng::Next()
{
    // Unsigned arithmetic wraps modulo 2^64; the mixing works on the copy z, so m_state itself
    // only ever moves by the increment.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Returns the index of the first field whose name matches exactly, compared byte for byte, or
// size_t(-1) when none does, so callers must check the result before using it to index a row.
size_t TextTable::FieldIndex(const std::string& field) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == field) return i;
    return size_t(-1);
}

// Returns one rank per row, indexed like table.rows, for the values in column field.
std::vector<int32_t> RankColumn(const TextTable& table, size_t field)
{
    const size_t n = table.rows.size();
    // Values equal under the ordering rule (differing only by case, accents, apostrophes or
    // hyphens) share a rank, so that a range of ranks is a range of values as the search
    // compares them.
    std::vector<std::string> key(n);
    // Each key is computed once per row, so the sort compares stored strings instead of calling
    // PvRankKey inside every comparison.
    for (size_t i = 0; i < n; ++i) key[i] = PvRankKey(table.rows[i][field]);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // Row numbers are sorted by key; stable_sort keeps rows with equal keys in table order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key[a] < key[b]; });

    // Empty cells are skipped below and keep rank 1, while the first non-empty value gets 2, so
    // empties rank below every value. For cells "", "b", "B", "a", if PvRankKey puts "a" before
    // "b" and gives "b" and "B" one key, the ranks come out 1, 3, 3, 2.
    std::vector<int32_t> rank(n, 1);
    int32_t next = 1;
    const std::string* previous = nullptr;
    for (size_t i : order) {
        if (table.rows[i][field].empty()) continue;
        // previous only moves on non-empty cells, so an empty cell sorted between two equal keys
        // does not split their rank; it points into key, which outlives the loop.
        if (!previous || *previous != key[i]) ++next;
        rank[i] = next;
        previous = &key[i];
    }
    return rank;
}

namespace {

// Surnames with how common each is, so that a sample reads like a school: a few names many
// families share, many that only one or two do. Among them names with apostrophes, hyphens,
// particles and letters beyond ASCII, and pairs that differ only by accents (Müller, Muller) or
// by case (MacDonald, Macdonald), so that sorting, searching and escaping have something to
// chew on; each of those is held by a few people.
struct Surname {
    const char* name;
    // A name with weight 16 owns sixteen times as many roll values in drawSurname as one with
    // weight 1.
    uint32_t weight;
};
// Only the ratios between tiers matter, since drawSurname rolls below the sum of all weights.
constexpr uint32_t kCommon = 16, kFrequent = 8, kUsual = 3, kTricky = 2, kRare = 1;
// clang-format off
const Surname kSurnames[] = {
    // The most common few, then names many families share.
    {"Smith", kCommon}, {"Johnson", kCommon}, {"Williams", kCommon}, {"Brown", kCommon}, {"Jones", kCommon},
    {"Garcia", kCommon}, {"Miller", kFrequent}, {"Davis", kFrequent}, {"Rodriguez", kFrequent},
    {"Martinez", kFrequent}, {"Nguyen", kFrequent}, {"Lee", kFrequent}, {"Wilson", kFrequent},
    {"Anderson", kFrequent}, {"Taylor", kFrequent}, {"Thomas", kFrequent}, {"Moore", kFrequent},
    {"Jackson", kFrequent}, {"Martin", kFrequent}, {"Thompson", kFrequent}, {"White", kFrequent},
    {"Lopez", kFrequent}, {"Kim", kFrequent}, {"Patel", kFrequent}, {"Clark", kFrequent}, {"Lewis", kFrequent},
    {"Walker", kFrequent}, {"Hall", kFrequent}, {"Young", kFrequent}, {"Allen", kFrequent}, {"King", kFrequent},
    {"Wright", kFrequent}, {"Scott", kFrequent}, {"Green", kFrequent}, {"Baker", kFrequent}, {"Hill", kFrequent},
    // Names a school has several families of.
    {"Ahmed", kUsual}, {"Ali", kUsual}, {"Alvarez", kUsual}, {"Bailey", kUsual}, {"Bauer", kUsual}, {"Bell", kUsual},
    {"Bennett", kUsual}, {"Brooks", kUsual}, {"Campbell", kUsual}, {"Carter", kUsual}, {"Castillo", kUsual},
    {"Chen", kUsual}, {"Collins", kUsual}, {"Cook", kUsual}, {"Cooper", kUsual}, {"Cruz", kUsual}, {"Diaz", kUsual},
    {"Edwards", kUsual}, {"Evans", kUsual}, {"Fischer", kUsual}, {"Flores", kUsual}, {"Foster", kUsual},
    {"Gomez", kUsual}, {"Gonzalez", kUsual}, {"Gray", kUsual}, {"Gupta", kUsual}, {"Hansen", kUsual},
    {"Harris", kUsual}, {"Hayes", kUsual}, {"Hern\xC3\xA1ndez", kUsual}, {"Howard", kUsual}, {"Hughes", kUsual},
    {"Hussain", kUsual}, {"Ito", kUsual}, {"James", kUsual}, {"Jensen", kUsual}, {"Kelly", kUsual}, {"Khan", kUsual},
    {"Kowalski", kUsual}, {"Larsen", kUsual}, {"Li", kUsual}, {"Long", kUsual}, {"Morgan", kUsual},
    {"Morris", kUsual}, {"Murphy", kUsual}, {"Nakamura", kUsual}, {"Nelson", kUsual}, {"Okafor", kUsual},
    {"Ortiz", kUsual}, {"Park", kUsual}, {"Parker", kUsual}, {"Perez", kUsual}, {"Peterson", kUsual},
    {"Phillips", kUsual}, {"Price", kUsual}, {"Ramirez", kUsual}, {"Reed", kUsual}, {"Reyes", kUsual},
    {"Rivera", kUsual}, {"Roberts", kUsual}, {"Robinson", kUsual}, {"Rogers", kUsual}, {"Ross", kUsual},
    {"Russo", kUsual}, {"Sanchez", kUsual}, {"Schmidt", kUsual}, {"Shah", kUsual}, {"Silva", kUsual},
    {"Singh", kUsual}, {"Stewart", kUsual}, {"Sullivan", kUsual}, {"Tanaka", kUsual}, {"Torres", kUsual},
    {"Turner", kUsual}, {"Wagner", kUsual}, {"Walsh", kUsual}, {"Wang", kUsual}, {"Ward", kUsual}, {"Watson", kUsual},
    {"Weber", kUsual}, {"Wong", kUsual}, {"Wood", kUsual}, {"Zhang", kUsual},
    // Names that sorting, searching and escaping must handle.
    {"O'Neil", kTricky}, {"O'Brien", kTricky}, {"O'Connor", kTricky}, {"D'Angelo", kTricky}, {"Smith-Jones", kTricky},
    {"Ward-Hill", kTricky}, {"Van der Berg", kTricky}, {"M\xC3\xBCller", kTricky}, {"Muller", kTricky},
    {"MacDonald", kTricky}, {"Macdonald", kTricky}, {"McDonald", kTricky}, {"\xC3\x98" "degaard", kTricky},
    {"\xC3\x98stergaard", kTricky}, {"\xC5\x81uczak", kTricky}, {"\xC4\x90or\xC4\x91\x65vi\xC4\x87", kTricky},
    {"\xC3\x9E\xC3\xB3rsson", kTricky}, {"Lefebvre", kTricky}, {"Lef\xC3\xA8vre", kTricky},
    {"Novotn\xC3\xBD", kTricky}, {"Small", kTricky}, {"Smithe", kTricky}, {"Snow", kTricky},
    // One or two families each.
    {"Abbott", kRare}, {"Adams", kRare}, {"Abe", kRare}, {"Acosta", kRare}, {"Adeyemi", kRare}, {"Aguilar", kRare},
    {"Andersen", kRare}, {"Arnold", kRare}, {"Asante", kRare}, {"Barker", kRare}, {"Barnes", kRare},
    {"Becker", kRare}, {"Bianchi", kRare}, {"Blake", kRare}, {"Bose", kRare}, {"Boyle", kRare}, {"Byrne", kRare},
    {"Chandra", kRare}, {"Choi", kRare}, {"Clarke", kRare}, {"Cohen", kRare}, {"Costa", kRare}, {"Dalton", kRare},
    {"Das", kRare}, {"Dubois", kRare}, {"Duncan", kRare}, {"Eriksen", kRare}, {"Farah", kRare}, {"Fitzgerald", kRare},
    {"Fontaine", kRare}, {"Fraser", kRare}, {"Gallagher", kRare}, {"Gill", kRare}, {"Greene", kRare},
    {"Haddad", kRare}, {"Hartmann", kRare}, {"Hoffmann", kRare}, {"Holm", kRare}, {"Ibrahim", kRare}, {"Iyer", kRare},
    {"Jovanovi\xC4\x87", kRare}, {"Kapoor", kRare}, {"Kaur", kRare}, {"Keller", kRare}, {"Kennedy", kRare},
    {"Kowalczyk", kRare}, {"Lambert", kRare}, {"Larsson", kRare}, {"Lindqvist", kRare}, {"Lund", kRare},
    {"Mahmoud", kRare}, {"Marsh", kRare}, {"Mendes", kRare}, {"Mensah", kRare}, {"Moreau", kRare}, {"Morales", kRare},
    {"Nasser", kRare}, {"Nilsson", kRare}, {"Novak", kRare}, {"Nowak", kRare}, {"Obi", kRare}, {"Olsen", kRare},
    {"Osei", kRare}, {"Pereira", kRare}, {"Petrov", kRare}, {"Popescu", kRare}, {"Quinn", kRare}, {"Rao", kRare},
    {"Reid", kRare}, {"Richter", kRare}, {"Rossi", kRare}, {"Sato", kRare}, {"Schultz", kRare}, {"Sorensen", kRare},
    {"Suzuki", kRare}, {"Tran", kRare}, {"Underwood", kRare}, {"Vasquez", kRare}, {"Vega", kRare}, {"Vogel", kRare},
    {"Watanabe", kRare}, {"Whitaker", kRare}, {"Xu", kRare}, {"Yamamoto", kRare}, {"Yilmaz", kRare},
    {"Zeller", kRare}, {"Zimmermann", kRare},
};
// clang-format on

// A surname drawn by how common it is.
std::string drawSurname(Rng& rng)
{
    // Built once on first call: upTo[i] is the running total through entry i, so entry i owns the
    // rolls from upTo[i-1] to upTo[i]-1. With the first two weights 16 and 16 the sums are 16 and
    // 32, and rolls 0–15 pick the first name, 16–31 the second.
    static const std::vector<uint32_t> upTo = [] {
        std::vector<uint32_t> sums;
        uint32_t sum = 0;
        for (const Surname& s : kSurnames) sums.push_back(sum += s.weight);
        return sums;
    }();
    // For a roll below the total, upper_bound finds the first running total above it, which is the
    // owning entry, so the index stays inside the table.
    const uint32_t roll = rng.Below(upTo.back());
    return kSurnames[std::upper_bound(upTo.begin(), upTo.end(), roll) - upTo.begin()].name;
}

// Family members take a first name that fits their relation: a mother or grandmother one of
// the first list, a father or stepfather one of the second, a guardian any.
const char* const kFemaleNames[] = {
    "Mary",
    "Ana",
    "Zo\xC3\xAB",
    "Aisha",
    "Emma",
    "Olivia",
    "Mia",
    "Mar\xC3\xAD"
    "a",
    "Chlo\xC3\xA9",
    "Ren\xC3\xA9"
    "e",
    "Mary-Kate",
    "Priya",
    "Fatima",
    "Grace",
    "Isla",
    "Leah",
    "Maya",
    "Nora",
    "Ruby",
    "Uma",
    "Vera",
    "Ximena",
    "Zara",
    "Cara",
    "Elif",
    "Gia",
    "Ivy",
    "\xC5\x81ucja",
};
// Indexed by familyFirstName with a roll taken modulo its length, as kFemaleNames is.
const char* const kMaleNames[] = {
    "John",  "Jos\xC3\xA9", "S\xC3\xB8ren", "Liam", "Noah", "Lucas", "Jean-Luc", "D'Andre", "Omar", "Ethan",
    "Henry", "Jack",        "Owen",         "Theo", "Will", "Ben",   "Hugo",     "Finn",    "Dev",
};
// The list a person's first name is first taken from in MakeSchool, and the one familyFirstName
// uses for a guardian; family rolls are sized to its length.
const char* const kFirstNames[] = {
    "Mary",
    "John",
    "Ana",
    "Jos\xC3\xA9",
    "Zo\xC3\xAB",
    "S\xC3\xB8ren",
    "Aisha",
    "Liam",
    "Noah",
    "Emma",
    "Olivia",
    "Mia",
    "Lucas",
    "Mar\xC3\xAD"
    "a",
    "Chlo\xC3\xA9",
    "Ren\xC3\xA9"
    "e",
    "Mary-Kate",
    "Jean-Luc",
    "D'Andre",
    "Kai",
    "Priya",
    "Omar",
    "Yuki",
    "Fatima",
    "Ethan",
    "Grace",
    "Henry",
    "Isla",
    "Jack",
    "Leah",
    "Maya",
    "Nora",
    "Owen",
    "Ruby",
    "Sam",
    "Theo",
    "Uma",
    "Vera",
    "Will",
    "Ximena",
    "Zara",
    "Ben",
    "Cara",
    "Dev",
    "Elif",
    "Finn",
    "Gia",
    "Hugo",
    "Ivy",
    "Mary",
    "John",
    "\xC5\x81ucja",
};
// First names with how common each is, spread as the surnames are: a few that many people
// share and a long tail that few do. A person whose full name is taken already draws again from
// them, so that a large school keeps its people's full names apart while a small one keeps the
// names it always had. Among them names with apostrophes, hyphens and letters beyond ASCII.
struct FirstName {
    const char* name;
    // Same meaning as Surname::weight, with its own tiers.
    uint32_t weight;
};
// The two leading names weigh twice the next tier, so the spread has a clear head and a long tail.
constexpr uint32_t kLead = 8, kMany = 4, kSome = 2, kFew = 1;
// clang-format off
const FirstName kGivenNames[] = {
    // The most common.
    {"Mary", kLead}, {"John", kLead}, {"Ana", kMany}, {"Jos\xC3\xA9", kMany}, {"Zo\xC3\xAB", kMany},
    {"S\xC3\xB8ren", kMany}, {"Aisha", kMany}, {"Liam", kMany}, {"Noah", kMany}, {"Emma", kMany}, {"Olivia", kMany},
    {"Mia", kMany}, {"Lucas", kMany}, {"Mar\xC3\xAD" "a", kMany}, {"Chlo\xC3\xA9", kMany},
    {"Ren\xC3\xA9" "e", kMany}, {"Mary-Kate", kMany}, {"Jean-Luc", kMany}, {"D'Andre", kMany}, {"Kai", kMany},
    {"Priya", kMany}, {"Omar", kMany}, {"Yuki", kMany}, {"Fatima", kMany}, {"Ethan", kMany}, {"Grace", kMany},
    {"Henry", kMany}, {"Isla", kMany}, {"Jack", kMany}, {"Leah", kMany}, {"Maya", kMany}, {"Nora", kMany},
    {"Owen", kMany}, {"Ruby", kMany}, {"Sam", kMany}, {"Theo", kMany}, {"Uma", kMany}, {"Vera", kMany},
    {"Will", kMany}, {"Ximena", kMany}, {"Zara", kMany}, {"Ben", kMany}, {"Cara", kMany}, {"Dev", kMany},
    {"Elif", kMany}, {"Finn", kMany}, {"Gia", kMany}, {"Hugo", kMany}, {"Ivy", kMany}, {"\xC5\x81ucja", kMany},
    // Names several people share.
    {"Adele", kSome}, {"Ahmed", kSome}, {"Alice", kSome}, {"Amara", kSome}, {"Anton", kSome}, {"Aria", kSome},
    {"Arjun", kSome}, {"Beatriz", kSome}, {"Caleb", kSome}, {"Camille", kSome}, {"Daniel", kSome}, {"Diego", kSome},
    {"Eli", kSome}, {"Elena", kSome}, {"Emil", kSome}, {"Esther", kSome}, {"Felix", kSome}, {"Freya", kSome},
    {"Gabriel", kSome}, {"Hana", kSome}, {"Hannah", kSome}, {"Ines", kSome}, {"Isaac", kSome}, {"Jonas", kSome},
    {"Julia", kSome}, {"Kenji", kSome}, {"Lara", kSome}, {"Leo", kSome}, {"Lina", kSome}, {"Malik", kSome},
    {"Mateo", kSome}, {"Nadia", kSome}, {"Nina", kSome}, {"Oscar", kSome}, {"Paul", kSome}, {"Rafael", kSome},
    {"Rosa", kSome}, {"Sofia", kSome}, {"Tariq", kSome}, {"Tess", kSome}, {"Tom\xC3\xA1s", kSome},
    {"Valentina", kSome}, {"Victor", kSome}, {"Wren", kSome}, {"Yara", kSome}, {"Yusuf", kSome},
    {"Zo\xC3\xA9", kSome}, {"\xC3\x85sa", kSome}, {"Ingrid", kSome}, {"Rohan", kSome},
    // A few people each.
    {"Aaliyah", kFew}, {"Aaron", kFew}, {"Abel", kFew}, {"Abigail", kFew}, {"Ada", kFew}, {"Adam", kFew},
    {"Adrian", kFew}, {"Adriana", kFew}, {"Agnes", kFew}, {"Aidan", kFew}, {"Aiden", kFew}, {"Ailsa", kFew},
    {"Aimee", kFew}, {"Alan", kFew}, {"Alana", kFew}, {"Albert", kFew}, {"Alberto", kFew}, {"Alejandra", kFew},
    {"Alejandro", kFew}, {"Alex", kFew}, {"Alexa", kFew}, {"Alexander", kFew}, {"Alexandra", kFew},
    {"Alexis", kFew}, {"Alfie", kFew}, {"Alfred", kFew}, {"Ali", kFew}, {"Alicia", kFew}, {"Alina", kFew},
    {"Alisha", kFew}, {"Alma", kFew}, {"Alvaro", kFew}, {"Amaya", kFew}, {"Amber", kFew}, {"Amelia", kFew},
    {"Amir", kFew}, {"Amy", kFew}, {"Anders", kFew}, {"Andre", kFew}, {"Andrea", kFew}, {"Andrei", kFew},
    {"Andrew", kFew}, {"Angela", kFew}, {"Angelo", kFew}, {"Anika", kFew}, {"Anita", kFew}, {"Anna", kFew},
    {"Annabel", kFew}, {"Anne", kFew}, {"Annika", kFew}, {"Ansel", kFew}, {"Anthony", kFew}, {"Antonia", kFew},
    {"Antonio", kFew}, {"April", kFew}, {"Arden", kFew}, {"Ariana", kFew}, {"Ariel", kFew}, {"Arlo", kFew},
    {"Armando", kFew}, {"Arthur", kFew}, {"Asher", kFew}, {"Ashley", kFew}, {"Astrid", kFew}, {"Atticus", kFew},
    {"Aubrey", kFew}, {"Audrey", kFew}, {"August", kFew}, {"Aurora", kFew}, {"Austin", kFew}, {"Ava", kFew},
    {"Avery", kFew}, {"Axel", kFew}, {"Ayaan", kFew}, {"Ayesha", kFew}, {"Bailey", kFew}, {"Barbara", kFew},
    {"Basil", kFew}, {"Beatrice", kFew}, {"Beau", kFew}, {"Bella", kFew}, {"Benedict", kFew}, {"Benjamin", kFew},
    {"Bernard", kFew}, {"Beth", kFew}, {"Bianca", kFew}, {"Blair", kFew}, {"Blake", kFew}, {"Bodhi", kFew},
    {"Bonnie", kFew}, {"Brandon", kFew}, {"Brenda", kFew}, {"Brendan", kFew}, {"Brian", kFew}, {"Bridget", kFew},
    {"Brooke", kFew}, {"Bruno", kFew}, {"Bryce", kFew}, {"Byron", kFew}, {"Caitlin", kFew}, {"Callum", kFew},
    {"Calvin", kFew}, {"Cameron", kFew}, {"Camila", kFew}, {"Carl", kFew}, {"Carla", kFew}, {"Carlos", kFew},
    {"Carmen", kFew}, {"Carol", kFew}, {"Caroline", kFew}, {"Carson", kFew}, {"Carter", kFew}, {"Casey", kFew},
    {"Cassandra", kFew}, {"Catalina", kFew}, {"Catherine", kFew}, {"Cecilia", kFew}, {"Cedric", kFew},
    {"Celeste", kFew}, {"Cesar", kFew}, {"Charles", kFew}, {"Charlie", kFew}, {"Charlotte", kFew}, {"Chase", kFew},
    {"Chiara", kFew}, {"Chidi", kFew}, {"Chloe", kFew}, {"Chris", kFew}, {"Christian", kFew}, {"Christina", kFew},
    {"Christopher", kFew}, {"Ciara", kFew}, {"Claire", kFew}, {"Clara", kFew}, {"Clark", kFew}, {"Claude", kFew},
    {"Clementine", kFew}, {"Cody", kFew}, {"Colin", kFew}, {"Connor", kFew}, {"Constance", kFew}, {"Cora", kFew},
    {"Corinne", kFew}, {"Craig", kFew}, {"Cristina", kFew}, {"Cyrus", kFew}, {"Dahlia", kFew}, {"Daisy", kFew},
    {"Dakota", kFew}, {"Dalia", kFew}, {"Damian", kFew}, {"Dana", kFew}, {"Dante", kFew}, {"Daphne", kFew},
    {"Darius", kFew}, {"Darren", kFew}, {"David", kFew}, {"Dawn", kFew}, {"Dean", kFew}, {"Declan", kFew},
    {"Deepa", kFew}, {"Delia", kFew}, {"Dennis", kFew}, {"Derek", kFew}, {"Desmond", kFew}, {"Diana", kFew},
    {"Dimitri", kFew}, {"Dina", kFew}, {"Dominic", kFew}, {"Donald", kFew}, {"Dora", kFew}, {"Dorothy", kFew},
    {"Douglas", kFew}, {"Dylan", kFew}, {"Eamon", kFew}, {"Eden", kFew}, {"Edgar", kFew}, {"Edith", kFew},
    {"Edward", kFew}, {"Edwin", kFew}, {"Eileen", kFew}, {"Elaine", kFew}, {"Eleanor", kFew}, {"Elias", kFew},
    {"Elijah", kFew}, {"Elisa", kFew}, {"Eliza", kFew}, {"Elizabeth", kFew}, {"Ella", kFew}, {"Ellen", kFew},
    {"Ellie", kFew}, {"Eloise", kFew}, {"Elsa", kFew}, {"Emeka", kFew}, {"Emilia", kFew}, {"Emilio", kFew},
    {"Emily", kFew}, {"Emmanuel", kFew}, {"Enzo", kFew}, {"Eric", kFew}, {"Erica", kFew}, {"Erin", kFew},
    {"Ernesto", kFew}, {"Esme", kFew}, {"Esteban", kFew}, {"Ethel", kFew}, {"Eugene", kFew}, {"Eva", kFew},
    {"Evan", kFew}, {"Eve", kFew}, {"Evelyn", kFew}, {"Ezra", kFew}, {"Fabian", kFew}, {"Faith", kFew},
    {"Farah", kFew}, {"Farid", kFew}, {"Federico", kFew}, {"Felicity", kFew}, {"Fernando", kFew}, {"Fiona", kFew},
    {"Flora", kFew}, {"Florence", kFew}, {"Frances", kFew}, {"Francesca", kFew}, {"Francis", kFew}, {"Frank", kFew},
    {"Freddie", kFew}, {"Frederick", kFew}, {"Frida", kFew}, {"Gael", kFew}, {"Gareth", kFew}, {"Gavin", kFew},
    {"Gemma", kFew}, {"Genevieve", kFew}, {"George", kFew}, {"Georgia", kFew}, {"Gerald", kFew}, {"Gerard", kFew},
    {"Gianna", kFew}, {"Gideon", kFew}, {"Gilbert", kFew}, {"Gillian", kFew}, {"Giovanni", kFew}, {"Giulia", kFew},
    {"Gloria", kFew}, {"Gordon", kFew}, {"Graham", kFew}, {"Greta", kFew}, {"Gregory", kFew}, {"Gwen", kFew},
    {"Hailey", kFew}, {"Hamza", kFew}, {"Harold", kFew}, {"Harper", kFew}, {"Harriet", kFew}, {"Harrison", kFew},
    {"Harry", kFew}, {"Harvey", kFew}, {"Hassan", kFew}, {"Hazel", kFew}, {"Heather", kFew}, {"Hector", kFew},
    {"Heidi", kFew}, {"Helen", kFew}, {"Helena", kFew}, {"Henrik", kFew}, {"Hiro", kFew}, {"Holly", kFew},
    {"Hope", kFew}, {"Howard", kFew}, {"Hudson", kFew}, {"Hunter", kFew}, {"Ian", kFew}, {"Ibrahim", kFew},
    {"Ida", kFew}, {"Idris", kFew}, {"Ilse", kFew}, {"Imogen", kFew}, {"India", kFew}, {"Ingo", kFew},
    {"Irene", kFew}, {"Iris", kFew}, {"Isabel", kFew}, {"Isabella", kFew}, {"Isaiah", kFew}, {"Ismael", kFew},
    {"Ivan", kFew}, {"Ivana", kFew}, {"Jacob", kFew}, {"Jade", kFew}, {"Jaden", kFew}, {"Jake", kFew},
    {"James", kFew}, {"Jamie", kFew}, {"Jana", kFew}, {"Jane", kFew}, {"Janet", kFew}, {"Jasmine", kFew},
    {"Jason", kFew}, {"Jasper", kFew}, {"Javier", kFew}, {"Jay", kFew}, {"Jayden", kFew}, {"Jean", kFew},
    {"Jenna", kFew}, {"Jennifer", kFew}, {"Jeremy", kFew}, {"Jerome", kFew}, {"Jessica", kFew}, {"Jesse", kFew},
    {"Joan", kFew}, {"Joanna", kFew}, {"Joel", kFew}, {"Johanna", kFew}, {"Jonah", kFew}, {"Jonathan", kFew},
    {"Jordan", kFew}, {"Jorge", kFew}, {"Joseph", kFew}, {"Joshua", kFew}, {"Josie", kFew}, {"Joy", kFew},
    {"Juan", kFew}, {"Jude", kFew}, {"Judith", kFew}, {"Julian", kFew}, {"Juliet", kFew}, {"June", kFew},
    {"Justin", kFew}, {"Kamal", kFew}, {"Kara", kFew}, {"Karen", kFew}, {"Karim", kFew}, {"Karina", kFew},
    {"Karl", kFew}, {"Kate", kFew}, {"Katherine", kFew}, {"Katie", kFew}, {"Kayla", kFew}, {"Keira", kFew},
    {"Keith", kFew}, {"Kelly", kFew}, {"Kelvin", kFew}, {"Kenneth", kFew}, {"Kevin", kFew}, {"Khalid", kFew},
    {"Kiara", kFew}, {"Kieran", kFew}, {"Kim", kFew}, {"Kira", kFew}, {"Kofi", kFew}, {"Kwame", kFew},
    {"Kyle", kFew}, {"Lachlan", kFew}, {"Laila", kFew}, {"Lana", kFew}, {"Laura", kFew}, {"Lauren", kFew},
    {"Laurence", kFew}, {"Layla", kFew}, {"Leila", kFew}, {"Lena", kFew}, {"Leon", kFew}, {"Leonard", kFew},
    {"Leonardo", kFew}, {"Levi", kFew}, {"Lewis", kFew}, {"Lila", kFew}, {"Lillian", kFew}, {"Lily", kFew},
    {"Linda", kFew}, {"Lionel", kFew}, {"Lisa", kFew}, {"Logan", kFew}, {"Lois", kFew}, {"Lola", kFew},
    {"Lorenzo", kFew}, {"Louis", kFew}, {"Louise", kFew}, {"Luca", kFew}, {"Lucia", kFew}, {"Lucy", kFew},
    {"Luis", kFew}, {"Luke", kFew}, {"Luna", kFew}, {"Lydia", kFew}, {"Lyla", kFew}, {"Mabel", kFew},
    {"Mackenzie", kFew}, {"Madeline", kFew}, {"Madison", kFew}, {"Magnus", kFew}, {"Maja", kFew}, {"Malcolm", kFew},
    {"Manuel", kFew}, {"Marco", kFew}, {"Marcus", kFew}, {"Margaret", kFew}, {"Maria", kFew}, {"Mariam", kFew},
    {"Marie", kFew}, {"Marina", kFew}, {"Mario", kFew}, {"Mark", kFew}, {"Marta", kFew}, {"Martha", kFew},
    {"Martin", kFew}, {"Marvin", kFew}, {"Mason", kFew}, {"Matilda", kFew}, {"Matthew", kFew}, {"Max", kFew},
    {"Maxine", kFew}, {"Megan", kFew}, {"Mei", kFew}, {"Melanie", kFew}, {"Melissa", kFew}, {"Michael", kFew},
    {"Michelle", kFew}, {"Miguel", kFew}, {"Mila", kFew}, {"Miles", kFew}, {"Milo", kFew}, {"Miranda", kFew},
    {"Mohammed", kFew}, {"Molly", kFew}, {"Monica", kFew}, {"Morgan", kFew}, {"Moses", kFew}, {"Muhammad", kFew},
    {"Myra", kFew}, {"Nadine", kFew}, {"Naomi", kFew}, {"Nasser", kFew}, {"Natalia", kFew}, {"Natalie", kFew},
    {"Nathan", kFew}, {"Neil", kFew}, {"Nell", kFew}, {"Nelson", kFew}, {"Niamh", kFew}, {"Nicholas", kFew},
    {"Nicole", kFew}, {"Nikhil", kFew}, {"Niklas", kFew}, {"Nils", kFew}, {"Noel", kFew}, {"Nolan", kFew},
    {"Norah", kFew}, {"Norman", kFew}, {"Octavia", kFew}, {"Odette", kFew}, {"Olga", kFew}, {"Oliver", kFew},
    {"Olive", kFew}, {"Omari", kFew}, {"Orla", kFew}, {"Orlando", kFew}, {"Oskar", kFew}, {"Otis", kFew},
    {"Pablo", kFew}, {"Paige", kFew}, {"Paloma", kFew}, {"Pamela", kFew}, {"Paolo", kFew}, {"Patricia", kFew},
    {"Patrick", kFew}, {"Paula", kFew}, {"Pearl", kFew}, {"Pedro", kFew}, {"Penelope", kFew}, {"Percy", kFew},
    {"Peter", kFew}, {"Petra", kFew}, {"Philip", kFew}, {"Phoebe", kFew}, {"Pia", kFew}, {"Pierre", kFew},
    {"Piper", kFew}, {"Poppy", kFew}, {"Preston", kFew}, {"Quentin", kFew}, {"Quinn", kFew}, {"Rachel", kFew},
    {"Rafaela", kFew}, {"Rahul", kFew}, {"Raj", kFew}, {"Ralph", kFew}, {"Ramon", kFew}, {"Raphael", kFew},
    {"Raquel", kFew}, {"Ravi", kFew}, {"Ray", kFew}, {"Rebecca", kFew}, {"Reggie", kFew}, {"Reid", kFew},
    {"Remy", kFew}, {"Renata", kFew}, {"Reuben", kFew}, {"Rhea", kFew}, {"Rhys", kFew}, {"Ricardo", kFew},
    {"Richard", kFew}, {"Riley", kFew}, {"Rita", kFew}, {"River", kFew}, {"Robert", kFew}, {"Robin", kFew},
    {"Rocco", kFew}, {"Roger", kFew}, {"Roman", kFew}, {"Ronan", kFew}, {"Rory", kFew}, {"Rosalind", kFew},
    {"Rose", kFew}, {"Rowan", kFew}, {"Roy", kFew}, {"Rudy", kFew}, {"Rupert", kFew}, {"Russell", kFew},
    {"Ruth", kFew}, {"Ryan", kFew}, {"Sabrina", kFew}, {"Sadie", kFew}, {"Sage", kFew}, {"Salma", kFew},
    {"Samir", kFew}, {"Samira", kFew}, {"Samuel", kFew}, {"Sana", kFew}, {"Sandra", kFew}, {"Santiago", kFew},
    {"Sara", kFew}, {"Sarah", kFew}, {"Sasha", kFew}, {"Saul", kFew}, {"Scarlett", kFew}, {"Sean", kFew},
    {"Sebastian", kFew}, {"Selma", kFew}, {"Serena", kFew}, {"Seth", kFew}, {"Shane", kFew}, {"Sharon", kFew},
    {"Shira", kFew}, {"Sienna", kFew}, {"Silas", kFew}, {"Simon", kFew}, {"Simone", kFew}, {"Sina", kFew},
    {"Sione", kFew}, {"Sky", kFew}, {"Sonia", kFew}, {"Sophie", kFew}, {"Stanley", kFew}, {"Stella", kFew},
    {"Stephen", kFew}, {"Steven", kFew}, {"Stuart", kFew}, {"Summer", kFew}, {"Susan", kFew}, {"Sven", kFew},
    {"Sylvia", kFew}, {"Tabitha", kFew}, {"Talia", kFew}, {"Tamara", kFew}, {"Tanya", kFew}, {"Tara", kFew},
    {"Tatiana", kFew}, {"Teresa", kFew}, {"Terrence", kFew}, {"Thabo", kFew}, {"Thea", kFew}, {"Thelma", kFew},
    {"Thomas", kFew}, {"Tiago", kFew}, {"Tim", kFew}, {"Tobias", kFew}, {"Toby", kFew}, {"Tomas", kFew},
    {"Tristan", kFew}, {"Troy", kFew}, {"Tyler", kFew}, {"Ulrich", kFew}, {"Ulysses", kFew}, {"Una", kFew},
    {"Ursula", kFew}, {"Valerie", kFew}, {"Vanessa", kFew}, {"Vaughn", kFew}, {"Veronica", kFew}, {"Vicente", kFew},
    {"Vincent", kFew}, {"Viola", kFew}, {"Violet", kFew}, {"Vivian", kFew}, {"Wade", kFew}, {"Walter", kFew},
    {"Wanda", kFew}, {"Warren", kFew}, {"Wendy", kFew}, {"Wesley", kFew}, {"Whitney", kFew}, {"Willa", kFew},
    {"William", kFew}, {"Willow", kFew}, {"Winston", kFew}, {"Wyatt", kFew}, {"Xander", kFew}, {"Xavier", kFew},
    {"Xia", kFew}, {"Yasmin", kFew}, {"Yosef", kFew}, {"Yuna", kFew}, {"Yuri", kFew}, {"Yvette", kFew},
    {"Yvonne", kFew}, {"Zach", kFew}, {"Zachary", kFew}, {"Zain", kFew}, {"Zane", kFew}, {"Zelda", kFew},
    {"Zoe", kFew}, {"Zora", kFew}, {"Zuri", kFew},
};
// clang-format on

// A first name drawn by how common it is.
std::string drawFirstName(Rng& rng)
{
    // The same running-sum table as drawSurname, over kGivenNames; in this file it is only called
    // with nameRng, to replace a full name someone already has.
    static const std::vector<uint32_t> upTo = [] {
        std::vector<uint32_t> sums;
        uint32_t sum = 0;
        for (const FirstName& f : kGivenNames) sums.push_back(sum += f.weight);
        return sums;
    }();
    const uint32_t roll = rng.Below(upTo.back());
    return kGivenNames[std::upper_bound(upTo.begin(), upTo.end(), roll) - upTo.begin()].name;
}

// Caps the redraws for a repeated full name: after sixteen the last pair drawn is kept without a
// further check.
constexpr int kNameTries = 16;
// Every so many people one shares the full name of someone before, as namesakes do in a real
// school: sorting and searching must keep them apart.
constexpr int32_t kNamesakeEvery = 150;

const char* const kStreets[] = {"Oak Street", "Maple Avenue", "Cedar Lane",  "Elm Court",      "Birch Road",
                                "Willow Way", "Pine Street",  "Aspen Drive", "Hawthorne Blvd", "Lakeview Terrace"};
// Westbrook fills three of the nine entries, so a uniform index lands on it a third of the time.
const char* const kCities[] = {"Westbrook", "Millfield", "Ashford",   "Riverton",  "Cl\xC3\xA9ment Falls",
                               "Northgate", "Westbrook", "Westbrook", "Lake Oswin"};
const char* const kTitles[] = {
    "Mathematics Teacher", "English Teacher", "Science Teacher", "History Teacher", "Art Teacher",
    "Music Director",      "Counselor",       "Librarian",       "Coach",           "Spanish Teacher"};
const char* const kStaffTitles[] = {"Registrar", "Nurse", "Custodian", "Office Manager", "Technology Coordinator"};
const char* const kAdminTitles[] = {"Head of School", "Dean of Students", "Business Manager"};
const char* const kActivities[] = {"Chess Club",      "Debate",        "Drama",     "Robotics",
                                   "Soccer",          "Basketball",    "Choir",     "Yearbook",
                                   "Student Council", "Track & Field", "Orchestra", "Math Team"};
// Member fills three of the six entries, so half of the uniform picks give a plain member.
const char* const kRoles[] = {"Member", "Member", "Member", "Captain", "President", "Treasurer"};
const char* const kAwards[] = {"Honor Roll",      "Dean's List",     "Science Fair Winner",    "Perfect Attendance",
                               "All-State Choir", "Scholar Athlete", "Community Service Award"};
// familyFirstName matches these exact strings; a relation it does not list takes a name from
// kFirstNames.
const char* const kRelations[] = {"Mother", "Father", "Guardian", "Grandmother", "Stepfather"};

// A first name for a family member, from a roll made before the relation was known.
std::string familyFirstName(const std::string& relation, uint32_t roll)
{
    // Taking the roll modulo the chosen list's length keeps the index in range whichever list
    // applies: roll 40 with the 19 entries of kMaleNames gives index 2.
    const bool female = relation == "Mother" || relation == "Grandmother";
    const bool male = relation == "Father" || relation == "Stepfather";
    if (female) return kFemaleNames[roll % std::size(kFemaleNames)];
    if (male) return kMaleNames[roll % std::size(kMaleNames)];
    return kFirstNames[roll % std::size(kFirstNames)];
}

// A North American number from three area codes and the whole exchange range, so that few
// people share one.
std::string phoneNumber(uint32_t roll)
{
    static const char* const kAreaCodes[] = {"503", "971", "360"};
    const uint32_t line = roll % 10000, exchange = 200 + roll / 10000 % 800, area = roll / 8000000 % 3;
    char buf[24];
    // The longest result, such as "(503) 999-9999", is 14 characters, well inside buf.
    std::snprintf(buf, sizeof buf, "(%s) %03u-%04u", kAreaCodes[area], exchange, line);
    return buf;
}
// Three area codes times 800 exchanges times 10000 lines; each roll below this maps to its own
// number, and area stays below 3 for them.
constexpr uint32_t kPhoneRolls = 3 * 800 * 10000;
const char* const kSections[] = {"Students", "Faculty", "Staff", "Administration"};
// Used both as the School's class list and for the Class column of students.
const char* const kClasses[] = {"2027", "2028", "2029", "2030"};

}  // namespace

// Builds a lowercase ASCII form of a UTF-8 name for e-mail addresses: ASCII letters are
// lowercased, digits kept, and other ASCII such as apostrophes, hyphens and spaces is dropped, so
// "O'Neil" gives "oneil" and "Van der Berg" gives "vanderberg".
std::string AsciiFold(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = (unsigned char)utf8[i];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += char(c);
        else if (c >= 'A' && c <= 'Z')
            out += char(c - 'A' + 'a');
        else if (c == 0xC3 && i + 1 < utf8.size()) {
            // The Latin-1 letters of the lists, folded to their base letter.
            static const char fold[] = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
            // The second byte picks the table entry: 0x80–0x9F index it from 0 with 0x20 ORed in,
            // which leaves the lowercase result as it is, and 0xA0–0xBF index it from 0 directly,
            // so 0x89 and 0xA9 both read fold[9]. Other second bytes add nothing, though i has
            // moved past them; a lone 0xC3 at the end is dropped.
            const unsigned char d = (unsigned char)utf8[++i];
            if (d >= 0x80 && d < 0xA0)
                out += char(fold[d - 0x80] | 0x20);
            else if (d >= 0xA0 && d < 0xC0)
                out += fold[d - 0xA0];
        } else if (c == 0xC5 && i + 1 < utf8.size()) {
            // A two-byte sequence led by 0xC5 becomes 'l'. Other lead bytes, such as 0xC4, and
            // continuation bytes match no branch and are dropped.
            ++i;
            out += 'l';
        }
    }
    return out;
}

// Returns a School whose people are keyed 1 to people; zero or a negative count leaves every table
// empty but with its fields set. Each row value comes from rng or nameRng in a fixed order, so
// adding, removing or reordering a draw changes what every later person receives for the same
// seed.
School MakeSchool(int people, uint64_t seed)
{
    Rng rng(seed);
    School s;
    s.name = "Westbrook Academy";
    s.sections.assign(std::begin(kSections), std::end(kSections));
    s.classes.assign(std::begin(kClasses), std::end(kClasses));
    // Sections, classes and activities are copied from the same arrays the rows draw from, so
    // every Section, Class and Activity value in the rows appears in these lists.
    s.activityNames.assign(std::begin(kActivities), std::end(kActivities));

    s.data.name = "Data";
    // This order fixes each value's position in a Data row: 0 Entry, 1 Last Name, 2 First Name;
    // the namesake copy below reads rows by these positions.
    for (const char* f : {"Entry", "Last Name", "First Name", "Section", "Class", "Title", "Homeroom", "E-Mail",
                          "Telephone", "Address", "City", "Zip"})
        s.data.fields.push_back({f, true});
    s.activities.name = "Activities";
    s.activities.fields = {{"Activity", true}, {"Role", false}};
    s.awards.name = "Awards";
    s.awards.fields = {{"Award", true}, {"Award Year", false}};
    s.family.name = "Family";
    s.family.fields = {{"Relation", false}, {"Family Name", true}, {"Family Phone", false}};
    s.photos.name = "Photos";
    s.photos.fields = {{"Photo", false}};

    // Full names given so far, and the draws that replace a repeated one.
    std::unordered_set<std::string> fullNames;
    // All redraws of repeated names use this second generator, seeded from seed with fixed bits
    // flipped, so however many redraws happen, rng yields the same sequence for the rest of the
    // school.
    Rng nameRng(seed ^ 0x5EED5EEDULL);
    // Addresses already given: a second person of the same name gets a number after it.
    std::unordered_set<std::string> mailUsed;
    // Per base name, the last number used, so the next person with that base counts on from there
    // instead of trying 2 again.
    std::unordered_map<std::string, int> mailSuffix;
    for (int32_t key = 1; key <= people; ++key) {
        std::string last = drawSurname(rng);
        std::string first = rng.Pick(kFirstNames);
        // The first pair is recorded as "Last, First"; only when that string is taken are both
        // halves redrawn, the first name then weighted by kGivenNames rather than taken from
        // kFirstNames.
        for (int t = 0; t < kNameTries && !fullNames.insert(last + ", " + first).second; ++t) {
            last = drawSurname(nameRng);
            first = drawFirstName(nameRng);
        }
        // Keys 150, 300, 450 and so on copy the names of row key / 3; key 150 reads row 50, which
        // is entry 51 if rows are appended in key order. The name drawn above stays in fullNames
        // though unused.
        if (key % kNamesakeEvery == 0) {
            const auto& earlier = s.data.rows[size_t(key / 3)];
            last = earlier[1];
            first = earlier[2];
        }
        // With a roll below 100, 0–77 give a student, 78–91 faculty, 92–97 staff and 98–99
        // administration.
        const uint32_t roll = rng.Below(100);
        const char* section = roll < 78 ? "Students" : roll < 92 ? "Faculty" : roll < 98 ? "Staff" : "Administration";
        // Three letters are compared because "Staff" also begins with 'S'; the else branch below
        // can then read 'S' as Staff.
        const bool student = section[0] == 'S' && section[1] == 't' && section[2] == 'u';
        std::string title, cls, homeroom;
        if (student) {
            // For rolls below 40, homerooms run from Room 100 to Room 139.
            cls = rng.Pick(kClasses);
            homeroom = "Room " + std::to_string(100 + rng.Below(40));
        } else if (section[0] == 'F') {
            title = rng.Pick(kTitles);
            // Below is drawn only when Chance succeeds, so the number of draws varies from person
            // to person; this is part of the fixed order that a given seed repeats.
            homeroom = rng.Chance(70) ? "Room " + std::to_string(100 + rng.Below(40)) : "";
        } else {
            title = section[0] == 'S' ? rng.Pick(kStaffTitles) : rng.Pick(kAdminTitles);
        }
        std::string email;
        if (rng.Chance(85)) {
            // The optional suffix is key % 100, so key 1234 adds "34"; bases from different people
            // can still match and need the loop below.
            const std::string base =
                AsciiFold(first) + "." + AsciiFold(last) + (rng.Chance(10) ? std::to_string(key % 100) : "");
            std::string local = base;
            // n is a reference into mailSuffix, so its increments persist for the base: three
            // people folding to emma.smith get emma.smith, emma.smith2 and emma.smith3. The loop
            // runs until mailUsed accepts the candidate.
            for (int& n = mailSuffix[base]; !mailUsed.insert(local).second;) local = base + std::to_string(++n + 1);
            email = local + "@westbrook.example.org";
        }
        const std::string phone = rng.Chance(93) ? phoneNumber(rng.Below(kPhoneRolls)) : "";
        const std::string address =
            rng.Chance(95) ? std::to_string(1 + rng.Below(9999)) + " " + rng.Pick(kStreets) : "";
        const std::string city = address.empty() ? "" : rng.Pick(kCities);
        // For a roll below 900 the zip runs from 97000 to 97899; city and zip are empty exactly
        // when the address is.
        const std::string zip = address.empty() ? "" : std::to_string(97000 + rng.Below(900));
        // Values follow the field order set above; the first column joins last and first with ",
        // ", the same form fullNames records.
        s.data.AddRow(
            key, {last + ", " + first, last, first, section, cls, title, homeroom, email, phone, address, city, zip});

        // A student's count comes from Below(4); people of the other sections get at most one
        // activity, always with the role Advisor.
        const uint32_t activityCount = student ? rng.Below(4) : (rng.Chance(20) ? 1 : 0);
        std::vector<std::string> taken;
        for (uint32_t a = 0; a < activityCount; ++a) {
            std::string act = rng.Pick(kActivities);
            // A repeated activity is skipped, not redrawn, so a student can end with fewer rows
            // than the count drawn.
            if (std::find(taken.begin(), taken.end(), act) != taken.end()) continue;
            taken.push_back(act);
            // Some rows leave the role empty, so the row templates meet empty values.
            s.activities.AddRow(key, {act, student ? (rng.Chance(15) ? "" : rng.Pick(kRoles)) : "Advisor"});
        }
        if (student && rng.Chance(35)) {
            // Each honour once: the page lists them by name.
            const uint32_t awards = 1 + rng.Below(2);
            // Awards step by 3 through the seven titles, and since 3 is not a multiple of 7, a
            // student's two awards always differ: firstAward 5 gives indices 5 and 1.
            const uint32_t firstAward = rng.Below(uint32_t(std::size(kAwards)));
            for (uint32_t a = 0; a < awards; ++a)
                s.awards.AddRow(key, {kAwards[(firstAward + a * 3) % std::size(kAwards)],
                                      rng.Chance(80) ? std::to_string(2023 + rng.Below(3)) : ""});
        }
        // Family members carry the student's own surname in Family Name.
        if (student) {
            const uint32_t members = 1 + rng.Below(2);
            for (uint32_t m = 0; m < members; ++m) {
                // nameRoll is sized by kFirstNames whatever the relation turns out to be;
                // familyFirstName reduces it to the chosen list.
                const uint32_t nameRoll = rng.Below(uint32_t(std::size(kFirstNames)));
                const std::string relation = rng.Pick(kRelations);
                s.family.AddRow(key, {relation, familyFirstName(relation, nameRoll) + " " + last,
                                      rng.Chance(70) ? phoneNumber(rng.Below(kPhoneRolls)) : ""});
            }
        }
        // Photos for the first people only: enough to see them, few enough for large schools.
        if (key <= 2000 && key % 7 != 0) s.photos.AddRow(key, {"p" + std::to_string(key) + ".bmp"});
    }
    return s;
}

}  // namespace pvsample
