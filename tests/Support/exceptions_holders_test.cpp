// Reference-counted shared objects and the owning holders.
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Tavro::Support;

namespace {

// Counts live instances so that every test can see what was freed.
struct Tracked
{
    explicit Tracked(int in_value = 0) : value(in_value) { ++s_alive; }
    Tracked(const Tracked& in_other) : value(in_other.value) { ++s_alive; }
    ~Tracked() { --s_alive; }
    int value;
    static int s_alive;
};
int Tracked::s_alive = 0;

class Shared : public ThreadSafeSharedObject
{
public:
    explicit Shared(int& io_finalReleases, int& io_destroyed)
        : m_finalReleases(io_finalReleases), m_destroyed(io_destroyed)
    {
    }
    ~Shared() override { ++m_destroyed; }

protected:
    void OnFinalRelease() override
    {
        ++m_finalReleases;
        ThreadSafeSharedObject::OnFinalRelease();
    }

private:
    int& m_finalReleases;
    int& m_destroyed;
};

class UnsafeShared : public UnsafeSharedObject
{
public:
    explicit UnsafeShared(int& io_destroyed) : m_destroyed(io_destroyed) {}
    ~UnsafeShared() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

class HoldersTest : public ::testing::Test
{
protected:
    void SetUp() override { Tracked::s_alive = 0; }
    void TearDown() override { EXPECT_EQ(0, Tracked::s_alive) << "a holder leaked"; }
};

} // namespace

TEST(SharedPtr, SharesAreCountedAndTheLastReleaseFreesOnce)
{
    int finalReleases = 0;
    int destroyed = 0;
    Shared* object = new Shared(finalReleases, destroyed);
    EXPECT_FALSE(object->HasReferences());
    {
        SharedPtr<Shared> first(object);
        EXPECT_TRUE(object->HasReferences());
        SharedPtr<Shared> second = first;
        SharedPtr<Shared> third;
        EXPECT_TRUE(third.IsNull());
        third = second;
        EXPECT_EQ(object, third.Get());

        first.Reset();
        EXPECT_TRUE(first.IsNull());
        second = nullptr;
        EXPECT_EQ(0, finalReleases);

        // Assigning the object already held must not free it on the way.
        third = object;
        third = third;
        third.Reset(third.Get());
        EXPECT_EQ(0, destroyed);
        EXPECT_TRUE(object->HasReferences());
    }
    EXPECT_EQ(1, finalReleases);
    EXPECT_EQ(1, destroyed);
}

TEST(SharedPtr, ReleaseAnswersTheRemainingCount)
{
    int finalReleases = 0;
    int destroyed = 0;
    Shared* object = new Shared(finalReleases, destroyed);
    object->Retain();
    object->Retain();
    EXPECT_EQ(1u, object->Release());
    EXPECT_EQ(0, finalReleases);
    EXPECT_EQ(0u, object->Release());
    EXPECT_EQ(1, finalReleases);
    EXPECT_EQ(1, destroyed);
}

TEST(SharedPtr, SharesTakenAndDroppedOnManyThreads)
{
    int finalReleases = 0;
    int destroyed = 0;
    SharedPtr<Shared> root(new Shared(finalReleases, destroyed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&root] {
            for (int i = 0; i < 20000; ++i)
            {
                SharedPtr<Shared> copy = root;
                SharedPtr<Shared> another(copy);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(0u, [&] { root->Retain(); return root->Release(); }() - 1u);
    root.Reset();
    EXPECT_EQ(1, finalReleases);
    EXPECT_EQ(1, destroyed);
}

TEST(SharedObjectDeathTest, CountingInvariantsEndTheProcess)
{
    EXPECT_DEATH(
        {
            int finalReleases = 0;
            int destroyed = 0;
            Shared object(finalReleases, destroyed);
            object.OverrideInitialReferenceCount(0xFFFFFFFFu);
            object.Retain();
        },
        "Incrementing the refcount should never result in 0.");
    EXPECT_DEATH(
        {
            int finalReleases = 0;
            int destroyed = 0;
            Shared object(finalReleases, destroyed);
            object.Release();
        },
        "Assertion Failed");
    EXPECT_DEATH(
        {
            int finalReleases = 0;
            int destroyed = 0;
            Shared object(finalReleases, destroyed);
            object.Retain();
            object.OverrideInitialReferenceCount(3);
        },
        "Assertion Failed: !HasReferences\\(\\)");
}

TEST(UnsafeSharedObject, LastReleaseDeletes)
{
    int destroyed = 0;
    {
        SharedPtr<UnsafeShared> first(new UnsafeShared(destroyed));
        SharedPtr<UnsafeShared> second(first);
        first.Reset();
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(1, destroyed);

    Tracked::s_alive = 0;
    {
        SharedPtr<UnsafeSharedObjectT<Tracked>> mixed(new UnsafeSharedObjectT<Tracked>(5));
        SharedPtr<UnsafeSharedObjectT<Tracked>> copy = mixed;
        EXPECT_EQ(5, copy->value);
        EXPECT_EQ(1, Tracked::s_alive);
    }
    EXPECT_EQ(0, Tracked::s_alive);
}

TEST(UnsafeSharedObjectDeathTest, ReleaseWithoutShareEndsTheProcess)
{
    EXPECT_DEATH(
        {
            int destroyed = 0;
            UnsafeShared object(destroyed);
            object.Release();
        },
        "Assertion Failed: m_refCount > 0");
}

TEST_F(HoldersTest, AutoPtrOwnsOneObject)
{
    {
        AutoPtr<Tracked> holder(new Tracked(1));
        EXPECT_EQ(1, holder->value);
        holder.Attach(new Tracked(2));
        EXPECT_EQ(1, Tracked::s_alive);
        holder.Attach(holder.Get()); // the same object stays
        EXPECT_EQ(2, (*holder).value);

        Tracked* detached = holder.Detach();
        EXPECT_TRUE(holder.IsNull());
        EXPECT_EQ(1, Tracked::s_alive);
        AutoPtr<Tracked> adopter(detached);

        AutoPtr<Tracked> moved(std::move(adopter));
        EXPECT_TRUE(adopter.IsNull());
        EXPECT_EQ(2, moved->value);
    }
    EXPECT_EQ(0, Tracked::s_alive);

    Tracked borrowed(3);
    {
        AutoPtr<Tracked, NonDeleter<Tracked>> view(&borrowed);
        EXPECT_EQ(3, view->value);
    }
    EXPECT_EQ(1, Tracked::s_alive); // still alive: only borrowed
}

TEST_F(HoldersTest, AutoArrayPtrResizesToFreshArrays)
{
    AutoArrayPtr<Tracked> array;
    EXPECT_TRUE(array.IsNull());
    array.Resize(3);
    EXPECT_EQ(3u, array.GetLength());
    EXPECT_EQ(3, Tracked::s_alive);
    array[1].value = 9;

    Tracked* before = array.Get();
    array.Resize(3);
    EXPECT_EQ(before, array.Get());
    EXPECT_EQ(9, array[1].value);

    array.Resize(2); // new elements, old ones not copied
    EXPECT_EQ(2, Tracked::s_alive);
    EXPECT_EQ(0, array[1].value);

    array.Resize(0);
    EXPECT_FALSE(array.IsNull());
    EXPECT_EQ(0u, array.GetLength());
    EXPECT_EQ(0, Tracked::s_alive);

    AutoArrayPtr<char> bytes(5);
    EXPECT_EQ('\0', bytes[4]);
}

TEST_F(HoldersTest, AutoVectorFreesOwnedElementsAndSkipsEmptySlots)
{
    AutoVector<Tracked> vector;
    for (int i = 0; i < 4; ++i)
    {
        vector.TakeOwnership(new Tracked(i));
    }
    EXPECT_EQ(4, Tracked::s_alive);

    vector.DeleteResize(2, nullptr);
    EXPECT_EQ(2u, vector.size());
    EXPECT_EQ(2, Tracked::s_alive);
    EXPECT_EQ(1, vector[1]->value);

    vector.DeleteResize(5, nullptr); // grown slots are empty
    EXPECT_EQ(5u, vector.size());
    EXPECT_EQ(nullptr, vector[4]);
    vector.DeleteResize(6, new Tracked(6)); // a fill takes one slot
    EXPECT_EQ(6, vector[5]->value);
    EXPECT_EQ(3, Tracked::s_alive);

    Tracked* detached = vector.Detach(0);
    EXPECT_EQ(nullptr, vector[0]);
    delete detached;

    vector.DeleteResize(0, nullptr);
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(0, Tracked::s_alive);

    vector.TakeOwnership(new Tracked(7));
    vector.DeleteResize(3, nullptr);
    // Destruction frees the one element and skips the empty slots.
}

TEST(AutoVectorDeathTest, OneFillCannotOwnSeveralSlots)
{
    EXPECT_DEATH(
        {
            AutoVector<int> vector;
            vector.DeleteResize(2, new int(1));
        },
        "Assertion Failed");
}

TEST_F(HoldersTest, AutoValueMapReplacesAndFreesValues)
{
    {
        AutoValueMap<std::string, Tracked> map;
        map.TakeOwnership("a", new Tracked(1));
        map.TakeOwnership("b", new Tracked(2));
        map.TakeOwnership("a", new Tracked(3)); // frees the old value of "a"
        EXPECT_EQ(2, Tracked::s_alive);
        EXPECT_EQ(3, map.find("a")->second->value);

        Tracked* same = map.find("b")->second;
        map.TakeOwnership("b", same); // the same value again stays
        EXPECT_EQ(2, map.find("b")->second->value);

        delete map.Detach("b");
        EXPECT_EQ(1u, map.size());
        EXPECT_EQ(nullptr, map.Detach("missing"));

        map.DeleteClear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(0, Tracked::s_alive);

        map.TakeOwnership("c", new Tracked(4));
    }
    EXPECT_EQ(0, Tracked::s_alive);
}
