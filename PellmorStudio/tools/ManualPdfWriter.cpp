// Build tool: turns a Markdown manual into an A4 PDF.
//   ManualPdfWriter INPUT.md OUTPUT.pdf
// The PDF is written under a temporary name and renamed into place, so a failed run leaves no half file.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: ManualPdfWriter INPUT.md OUTPUT.pdf\n");
        return 2;
    }
    QFile input(arguments.at(1));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    const QString markdown = QString::fromUtf8(input.readAll());

    const QString target = arguments.at(2);
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    {
        QPdfWriter writer(partial);
        writer.setTitle(QFileInfo(target).completeBaseName());
        writer.setCreator(QStringLiteral("Pellmor Studio"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                         QPageLayout::Millimeter));
        QTextDocument document;
        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPointSizeF(10.5);
        document.setDefaultFont(body);
        document.setMarkdown(markdown);
        document.print(&writer);
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}
