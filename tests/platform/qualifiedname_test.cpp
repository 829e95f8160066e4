/*
 * Checks how a compiler's full function text is cut down to namespaces, classes and function name.
 * A table of texts runs through one parameterised test. Two plain tests add what a table cannot
 * show: a caller's buffer whose content changes between calls, and the macro used inside a real
 * function and a lambda.
 */
#include "vmolite/logging/qualifiedname.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct NameCase
{
    const char* pretty;
    const char* expected;
};

// GoogleTest finds this overload through the argument's type and uses it to show a case's
// parameter. Without it the struct would be printed as raw bytes, here two pointers.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << QString::fromUtf8(c.pretty).toStdString();
}

class QualifiedName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(QualifiedName, KeepsNamespacesAndClassesDropsTheRest)
{
    EXPECT_EQ(vmolite::qualifiedFunctionName(GetParam().pretty), QByteArray(GetParam().expected));
}

// The return type may itself hold spaces and commas, as in "QList<QPair<int, int> >
// ns::K::pairs(int)", so the name cannot be found by cutting at the first space.
INSTANTIATE_TEST_SUITE_P(
    Cases, QualifiedName,
    ::testing::Values(NameCase{"void AmbrelMgr::init(const QString&)", "AmbrelMgr::init"},
                      NameCase{"static AmbrelMgr* AmbrelMgr::instance()", "AmbrelMgr::instance"},
                      NameCase{"AmbrelMgr::AmbrelMgr(QObject*)", "AmbrelMgr::AmbrelMgr"},
                      NameCase{"virtual bool oppanel::TessaroMgr::showTip(const oppanel::TipInfo&) const",
                               "oppanel::TessaroMgr::showTip"},
                      NameCase{"QList<QPair<int, int> > ns::K::pairs(int)", "ns::K::pairs"},
                      NameCase{"AmbrelMgr::init(const QString&)::<lambda()>", "AmbrelMgr::init"},
                      NameCase{"void KJObj::check()::<lambda(int)>::operator()(int) const", "KJObj::check"},
                      NameCase{"void {anonymous}::helper(int)", "helper"},
                      NameCase{"T ns::K<T>::get() [with T = int]", "ns::K<T>::get"},
                      NameCase{"void f()", "f"}));

// Names are remembered per text; a buffer that is used again for another
// function must not give the first one's name.
TEST(QualifiedNameReuse, ABufferUsedAgainGivesTheNewName)
{
    char buffer[64];
    qstrncpy(buffer, "void First::one(int)", sizeof buffer);
    EXPECT_EQ(vmolite::qualifiedFunctionName(buffer), QByteArray("First::one"));
    EXPECT_EQ(vmolite::qualifiedFunctionName(buffer), QByteArray("First::one"));
    // The address stays the same and only the text changes, so a memory keyed on the pointer alone
    // would still answer "First::one" here.
    qstrncpy(buffer, "bool Second::two() const", sizeof buffer);
    EXPECT_EQ(vmolite::qualifiedFunctionName(buffer), QByteArray("Second::two"));
}

TEST(QualifiedNameMacro, NamesTheEnclosingFunction)
{
    const QByteArray name = VMOLITE_FUNCTION;
    // TEST() builds a class named suite_test_Test and puts the body in its TestBody(). The unnamed
    // namespace around it does not show in the name.
    EXPECT_EQ(name, QByteArray("QualifiedNameMacro_NamesTheEnclosingFunction_Test::TestBody"));
    const auto inLambda = [] { return QByteArray(VMOLITE_FUNCTION); };
    EXPECT_EQ(inLambda(), name);
}

} // namespace
