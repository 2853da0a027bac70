/*
 * Pins down what callers of CDataStore may rely on: exact types, outputs left alone on failure,
 * one owner for each stored value, and copies that share nothing. Two helper types make this
 * visible, one by counting its live instances and one by throwing from its copy constructor on
 * demand. Both keep their state in statics that outlive a test, so the tests that use them set it
 * themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "core/data_store.h"

namespace
{

// Counts live instances, to check that the store deletes each value once.
struct Tracked {
    static int alive;
    int value = 0;
    Tracked() { ++alive; }
    Tracked(const Tracked& o) : value(o.value) { ++alive; }
    // Assignment creates no instance, so the count stays as it is.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

// A value whose copies throw once armed.
struct CopyFails {
    // One switch for all instances; it must be off while a store is being filled, since that may
    // copy the value.
    static bool armed;
    CopyFails() = default;
    CopyFails(const CopyFails&)
    {
        if (armed)
            throw CException(-1, "copy failed");
    }
};
bool CopyFails::armed = false;

} // namespace

TEST(CDataStore, MissingKeyLeavesOutputUnchanged)
{
    CDataStore store;
    int out = 42;
    EXPECT_FALSE(store.get("num_level", out));
    EXPECT_EQ(42, out);
}

TEST(CDataStore, SetReplacesEntryOfAnotherTypeAndGetNamesBothTypes)
{
    CDataStore store;
    store.set("n", 3u);
    store.set("n", 2.5f);
    float f = 0;
    ASSERT_TRUE(store.get("n", f));
    EXPECT_EQ(2.5f, f);

    unsigned int u = 7;
    try {
        store.get("n", u);
        FAIL() << "expected a type error";
    } catch (const CException& e) {
        EXPECT_EQ(-1, e.obtenerCodigo());
        // The message calls the stored type "Expected" and the requested one "got". The names come
        // from typeid because their spelling depends on the compiler.
        std::string expected = std::string("CDataStore::get: Invalid type for key n: Expected ") +
                               typeid(float).name() + ", got " + typeid(unsigned int).name() + "\n";
        EXPECT_EQ(expected, e.what());
    }
    // The failed get has changed neither the output nor the entry, which can still be read as
    // float.
    EXPECT_EQ(7u, u);
    ASSERT_TRUE(store.get("n", f));
}

TEST(CDataStore, ExactTypesOnly)
{
    CDataStore store;
    // Stored as int; get does not convert, not even between int and unsigned int.
    store.set("i", -1);
    unsigned int u = 0;
    EXPECT_THROW(store.get("i", u), CException);
    int* target = nullptr;
    store.set("p", target);
    const int* constTarget = nullptr;
    // int* converts to const int* in plain C++, but the store treats them as two types.
    EXPECT_THROW(store.get("p", constTarget), CException);
}

TEST(CDataStore, OwnsValuesButNotPointerTargets)
{
    // The count is static, so it is reset before the first instance of this test.
    Tracked::alive = 0;
    Tracked pointee;
    {
        CDataStore store;
        store.set("value", Tracked());
        store.set("value", Tracked());
        store.set("pointer", &pointee);
        // The two are pointee and the second value: the first was deleted when replaced, and the
        // temporaries ended with their statements.
        EXPECT_EQ(2, Tracked::alive);
        store.erase("value");
        // Erasing a key that was never set does nothing.
        store.erase("never-set");
        EXPECT_EQ(1, Tracked::alive);
        store.set("value", Tracked());
    }
    // The store deleted its last value when it went out of scope, but not the target of the stored
    // pointer.
    EXPECT_EQ(1, Tracked::alive);
}

TEST(CDataStore, CopyClonesValues)
{
    CDataStore original;
    original.set("homedir", std::string("./"));
    CDataStore copy(original);
    copy.set("homedir", std::string("/elsewhere/"));
    CDataStore assigned;
    assigned.set("old", 1);
    assigned = original;
    // Changed after both copies were made, so a copy that shared its value with the original would
    // show "changed".
    original.set("homedir", std::string("changed"));

    std::string text;
    ASSERT_TRUE(copy.get("homedir", text));
    EXPECT_EQ("/elsewhere/", text);
    ASSERT_TRUE(assigned.get("homedir", text));
    EXPECT_EQ("./", text);
    int old = 0;
    // Assignment replaces the whole content; keys held before are not merged in.
    EXPECT_FALSE(assigned.get("old", old));
}

TEST(CDataStore, AssignmentWhoseCloneThrowsLeavesTheStoreAsItWas)
{
    Tracked::alive = 0;
    {
        CDataStore source;
        source.set("a", Tracked());
        source.set("b", CopyFails());
        CDataStore target;
        target.set("kept", 5);
        // Armed only once both stores are filled, so that the throw comes from the assignment.
        CopyFails::armed = true;
        EXPECT_THROW(target = source, CException);
        CopyFails::armed = false;
        int kept = 0;
        EXPECT_TRUE(target.get("kept", kept));
        EXPECT_EQ(5, kept);
        Tracked a;
        EXPECT_FALSE(target.get("a", a)) << "nothing of the failed copy is left";
        // One instance is in source and one is the local a; a clone left over from the failed
        // assignment would make three.
        EXPECT_EQ(2, Tracked::alive);
    }
    EXPECT_EQ(0, Tracked::alive);
}

TEST(CParam, CloneIsIndependentAndTypeNamesDiffer)
{
    CParam<std::string> param("abc");
    IParam* clone = param.clone();
    // Equal type names are what justify the static_cast below.
    EXPECT_STREQ(param.getType(), clone->getType());
    EXPECT_STRNE(param.getType(), CParam<int>(1).getType());
    EXPECT_EQ("abc", static_cast<CParam<std::string>*>(clone)->getValue());
    // clone hands its result to the caller, who deletes it through the base type.
    delete clone;
}
