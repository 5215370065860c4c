#include "document/automation/object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using automation::CreateObject;
using automation::Object;
using automation::ObjectPtr;
using automation::RegisterInProcessClass;
using automation::Value;

/// An object that answers nothing but remembers which class made it.
class TaggedObject final : public Object {
public:
    explicit TaggedObject(std::string tag) : tag(std::move(tag)) {}
    ObjectPtr getProperty(std::string_view) override { return nullptr; }
    bool putProperty(std::string_view, const Value&) override { return false; }
    bool callMethod(std::string_view, std::span<const Value>) override { return false; }

    std::string tag;
};

std::string tagOf(const ObjectPtr& object) {
    auto* tagged = dynamic_cast<TaggedObject*>(object.get());
    return tagged ? tagged->tag : std::string("<none>");
}

// Every test uses identifiers of its own: the table is one for the whole program.

TEST(CreateObject, MakesANewObjectOfTheRegisteredClassOnEveryCall) {
    int made = 0;
    RegisterInProcessClass("Test.Made", [&made] {
        ++made;
        return std::make_shared<TaggedObject>("made");
    });
    ObjectPtr first = CreateObject("Test.Made");
    ObjectPtr second = CreateObject("Test.Made");
    EXPECT_EQ(tagOf(first), "made");
    EXPECT_EQ(tagOf(second), "made");
    EXPECT_NE(first, second);
    EXPECT_EQ(made, 2);
}

TEST(CreateObject, MatchesTheIdentifierWithoutRegardToCase) {
    RegisterInProcessClass("Test.Application",
                           [] { return std::make_shared<TaggedObject>("app"); });
    EXPECT_EQ(tagOf(CreateObject("test.APPLICATION")), "app");
    EXPECT_EQ(tagOf(CreateObject("Test.application")), "app");
}

TEST(CreateObject, GivesNothingForAnUnknownOrNearlyMatchingIdentifier) {
    RegisterInProcessClass("Test.Known", [] { return std::make_shared<TaggedObject>("known"); });
    EXPECT_EQ(CreateObject("Test.Unknown"), nullptr);
    EXPECT_EQ(CreateObject("Test.Known "), nullptr);
    EXPECT_EQ(CreateObject("Test.Know"), nullptr);
    EXPECT_EQ(CreateObject(""), nullptr);
}

TEST(CreateObject, GivesNothingWhenTheFactoryGivesNothing) {
    RegisterInProcessClass("Test.Failing", [] { return ObjectPtr(); });
    EXPECT_EQ(CreateObject("Test.Failing"), nullptr);
}

TEST(RegisterInProcessClass, ALaterRegistrationReplacesTheEarlierOneInAnyCase) {
    RegisterInProcessClass("Test.Replaced", [] { return std::make_shared<TaggedObject>("old"); });
    RegisterInProcessClass("TEST.replaced", [] { return std::make_shared<TaggedObject>("new"); });
    EXPECT_EQ(tagOf(CreateObject("Test.Replaced")), "new");
}

TEST(RegisterInProcessClass, AnEmptyFactoryRemovesTheClass) {
    RegisterInProcessClass("Test.Removed", [] { return std::make_shared<TaggedObject>("x"); });
    RegisterInProcessClass("Test.Removed", {});
    EXPECT_EQ(CreateObject("Test.Removed"), nullptr);
}

TEST(RegisterInProcessClass, KeepsOtherClassesApart) {
    RegisterInProcessClass("Test.One", [] { return std::make_shared<TaggedObject>("one"); });
    RegisterInProcessClass("Test.Two", [] { return std::make_shared<TaggedObject>("two"); });
    EXPECT_EQ(tagOf(CreateObject("Test.One")), "one");
    EXPECT_EQ(tagOf(CreateObject("Test.Two")), "two");
}

TEST(RegisterInProcessClass, AFactoryMayRegisterAnotherClassWhileItRuns) {
    RegisterInProcessClass("Test.Outer", [] {
        RegisterInProcessClass("Test.Outer",
                               [] { return std::make_shared<TaggedObject>("second"); });
        return std::make_shared<TaggedObject>("first");
    });
    EXPECT_EQ(tagOf(CreateObject("Test.Outer")), "first");
    EXPECT_EQ(tagOf(CreateObject("Test.Outer")), "second");
}

} // namespace
