#include "workflow/engine/workflownodetype.h"
#include "workflow/executors/kuniversalfactory.h"
#include "workflow/executors/kuniversalfactoryitemimpl.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"

#include <QObject>
#include <QPointer>

#include <memory>

using namespace testsupport;

namespace {

// A product interface of the tests' own, so that nothing here touches the
// module's registries.
class TestProduct : public QObject
{
public:
    using QObject::QObject;
    // Tells the two products apart through the interface, which shows which item built an object.
    virtual QString kind() const = 0;
};

class FirstProduct : public TestProduct
{
public:
    using TestProduct::TestProduct;
    QString kind() const override { return QStringLiteral("first"); }
};

class SecondProduct : public TestProduct
{
public:
    using TestProduct::TestProduct;
    QString kind() const override { return QStringLiteral("second"); }
};

} // namespace

// The specialization has to stand outside the unnamed namespace, since the primary template is
// declared at global scope, and it must come before the first use of the factory for this product.
// Its name is the text between the angle brackets in the factory's warnings.
template <> struct KUniversalFactoryProduct<TestProduct>
{
    static constexpr const char* name = "class TestProduct";
};

namespace {

using TestFactory = KUniversalFactory<TestProduct>;
using FirstItem = KUniversalFactoryItemImpl<TestProduct, FirstProduct>;
using SecondItem = KUniversalFactoryItemImpl<TestProduct, SecondProduct>;

class UniversalFactory : public AmbrelTest
{
};

TEST_F(UniversalFactory, CreatesTheRegisteredProductWithItsParent)
{
    auto first = std::make_unique<FirstItem>(QStringLiteral("a"));
    auto second = std::make_unique<SecondItem>(QStringLiteral("b"));
    TestFactory::registerFactoryItem(first.get());
    TestFactory::registerFactoryItem(second.get());

    QObject parent;
    // The parent owns the product, so the test watches it through a guarded pointer and does not
    // delete it. Products made below with the same parent go when it is destroyed.
    QPointer<TestProduct> made = TestFactory::createInstance(QStringLiteral("b"), &parent);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), QStringLiteral("second"));
    EXPECT_EQ(made->parent(), &parent);
    EXPECT_NE(TestFactory::createInstance(QStringLiteral("b"), &parent), made.data())
        << "a new product per call";
    EXPECT_EQ(TestFactory::createInstance(QStringLiteral("a"), &parent)->kind(), QStringLiteral("first"));
}

TEST_F(UniversalFactory, RepeatedIdKeepsTheFirstItem)
{
    auto first = std::make_unique<FirstItem>(QStringLiteral("same"));
    auto second = std::make_unique<SecondItem>(QStringLiteral("same"));
    TestFactory::registerFactoryItem(first.get());
    TestFactory::registerFactoryItem(second.get());
    // Registering null must be harmless: the lookup that follows still finds the first item.
    TestFactory::registerFactoryItem(nullptr);

    EXPECT_TRUE(logHasLine(QStringLiteral("[KUniversalFactory<class TestProduct>::registerFactoryItem] "
                                          "Repeated fatory item, id=[same]"),
                           QStringLiteral("warning"), QStringLiteral("fendral")));
    // Made without a parent, the product belongs to the caller, hence the unique pointer.
    std::unique_ptr<TestProduct> made(TestFactory::createInstance(QStringLiteral("same"), nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), QStringLiteral("first"));
}

TEST_F(UniversalFactory, UnknownOrEmptyIdGivesNullAndAWarning)
{
    auto item = std::make_unique<FirstItem>(QStringLiteral("known"));
    TestFactory::registerFactoryItem(item.get());
    // Ids are compared with their case, so "Known" does not find "known". The empty id takes the
    // same path, and its warning simply ends after "using ".
    for (const QString& id : {QStringLiteral("unknown"), QString(), QStringLiteral("Known")}) {
        // Without clearing, a warning from an earlier pass could satisfy the check of a later one.
        clearCapturedLog();
        EXPECT_EQ(TestFactory::createInstance(id, nullptr), nullptr) << id.toStdString();
        EXPECT_TRUE(logHasLine(
            QStringLiteral(
                "[KUniversalFactory<class TestProduct>::createInstance] can not find factory item using ") +
                id,
            QStringLiteral("warning"), QStringLiteral("fendral")));
    }
}

TEST_F(UniversalFactory, DestroyedItemLeavesTheRegistryButNeverAnotherItemsEntry)
{
    auto kept = std::make_unique<FirstItem>(QStringLiteral("shared"));
    auto refused = std::make_unique<SecondItem>(QStringLiteral("shared"));
    auto gone = std::make_unique<SecondItem>(QStringLiteral("gone"));
    TestFactory::registerFactoryItem(kept.get());
    TestFactory::registerFactoryItem(refused.get());
    TestFactory::registerFactoryItem(gone.get());

    // This item was turned away at registration but carries the same id as the kept one. Its
    // destruction must compare the item and not just the id, or it would remove the entry of the
    // item still in use.
    refused.reset();
    gone.reset();
    std::unique_ptr<TestProduct> made(TestFactory::createInstance(QStringLiteral("shared"), nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), QStringLiteral("first"));
    EXPECT_EQ(TestFactory::createInstance(QStringLiteral("gone"), nullptr), nullptr);

    // The id is free again once its item is gone.
    auto again = std::make_unique<SecondItem>(QStringLiteral("gone"));
    TestFactory::registerFactoryItem(again.get());
    // Resetting also deletes the product made earlier, which had no parent.
    made.reset(TestFactory::createInstance(QStringLiteral("gone"), nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), QStringLiteral("second"));
}

// Counts its own end, so that a test sees who frees an adopted item.
class CountedItem : public SecondItem
{
public:
    CountedItem(const QString& id, int* ended)
        : SecondItem(id)
        , m_ended(ended)
    {}
    ~CountedItem() override { ++*m_ended; }

private:
    int* m_ended;
};

TEST_F(UniversalFactory, AdoptedItemIsKeptAndARefusedOneGoesAtOnce)
{
    int ended = 0;
    TestFactory::adoptFactoryItem(std::make_unique<CountedItem>(QStringLiteral("adopted"), &ended));
    TestFactory::adoptFactoryItem(std::make_unique<CountedItem>(QStringLiteral("adopted"), &ended));
    EXPECT_EQ(ended, 1) << "the repeated id's item is not kept";
    std::unique_ptr<TestProduct> made(TestFactory::createInstance(QStringLiteral("adopted"), nullptr));
    ASSERT_TRUE(made) << "the first one still makes its product";
    EXPECT_EQ(made->kind(), QStringLiteral("second"));
    TestFactory::adoptFactoryItem(nullptr);
}

TEST_F(UniversalFactory, ModuleFactoriesNameTheirInterfaceInTheirWarnings)
{
    EXPECT_EQ(KUniversalFactory<IAsyncExecutor>::createInstance(
                  QStringLiteral("class IAsyncExecutor.class KNone"), nullptr),
              nullptr);
    EXPECT_EQ(KUniversalFactory<IWorkflowNodeTask>::createInstance(QStringLiteral("nosuchtask"), nullptr),
              nullptr);
    EXPECT_TRUE(logHasLine(QStringLiteral("[KUniversalFactory<class IAsyncExecutor>::createInstance] "
                                          "can not find factory item using class IAsyncExecutor.class KNone"),
                           QStringLiteral("warning"), QStringLiteral("fendral")));
    EXPECT_TRUE(logHasLine(QStringLiteral("[KUniversalFactory<class IWorkflowNodeTask>::createInstance] "
                                          "can not find factory item using nosuchtask"),
                           QStringLiteral("warning"), QStringLiteral("fendral")));
}

// Both directions fall back to the unknown type instead of failing. Numbers next to known ones,
// such as 1 or 1001, give the fallback name, and names must match exactly: "End" and " end" are
// not "end".
TEST(WorkflowNodeTypes, NamesAndTypesBothWays)
{
    struct Case
    {
        int type;
        QString name;
    };
    const Case known[] = {
        {-1, QStringLiteral("unkown")},
        {0, QStringLiteral("loginverify")},
        {2, QStringLiteral("operation")},
        {1000, QStringLiteral("end")},
    };
    for (const Case& c : known) {
        EXPECT_EQ(wf::nodeTypeName(c.type), c.name) << c.type;
        EXPECT_EQ(wf::nodeTypeOf(c.name), c.type) << c.name.toStdString();
    }
    for (int type : {1, 5, 999, 1001, -2})
        EXPECT_EQ(wf::nodeTypeName(type), QStringLiteral("unkown")) << type;
    for (const QString& name :
         {QStringLiteral("End"), QStringLiteral(" end"), QStringLiteral("operaton"), QString()})
        EXPECT_EQ(wf::nodeTypeOf(name), wf::NodeTypeUnknown) << name.toStdString();
}

} // namespace
