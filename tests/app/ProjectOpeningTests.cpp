// The background part of opening a project: a picture it extracts stays only when the opening is applied.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ProjectFileFixtures.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "viewmodel/ProjectOpening.h"

using namespace projectfiles;

namespace {

class ProjectOpeningTest : public ProjectFilesTest {
protected:
    // A project file carrying `picture` (its stored file gone), named `baseName`.
    QString carryingProject(const QByteArray& picture, const std::string& baseName)
    {
        stencil::StencilProjectDocument document(baseName, stencil::ProjectPictureFiles::bookmarkForPath(
                                                               QFile::encodeName(path(QStringLiteral("gone.png"))).toStdString()),
                                                 3, 5, true, false, false, 3, 200, {});
        document.embeddedImage = std::vector<uint8_t>(picture.begin(), picture.end());
        document.embeddedImageExt = "png";
        const auto encoded = document.encode();
        EXPECT_TRUE(encoded);
        const QString file = path(QString::fromStdString(baseName) + QStringLiteral(".pellmor"));
        writeFile(file, QByteArray(reinterpret_cast<const char*>(encoded->data()), qsizetype(encoded->size())));
        return file;
    }
    QString cacheRoot() const { return path(QStringLiteral("cache")); }
    QStringList extracted() const
    {
        return QDir(cacheRoot() + QStringLiteral("/ProjektBilder")).entryList(QDir::Files | QDir::Hidden);
    }
};

}  // namespace

TEST_F(ProjectOpeningTest, AnExtractedPictureStaysOnlyWhenTheOpeningIsKept)
{
    savePicture(blockPicture(90, 60), QStringLiteral("picture.png"));
    const QByteArray picture = readFile(path(QStringLiteral("picture.png")));
    const QString project = carryingProject(picture, "katze");
    const auto prepare = [&] {
        return ProjectOpening::prepareFile(QFile::encodeName(project).toStdString(), cacheRoot(), {});
    };

    // Dropped (failed later, cancelled or overtaken): the copy goes with it.
    {
        ProjectOpening::Outcome outcome = prepare();
        ASSERT_TRUE(outcome.project) << outcome.details.toStdString();
        EXPECT_TRUE(outcome.project->pictureIsCarriedCopy);
        EXPECT_EQ(readFile(outcome.project->pictureURL.toLocalFile()), picture);
        EXPECT_EQ(extracted().size(), 1);
    }
    EXPECT_TRUE(extracted().isEmpty()) << extracted().join(QLatin1Char(' ')).toStdString();

    // Kept: it stays, and a later opening that is dropped leaves the file it found there.
    {
        ProjectOpening::Outcome outcome = prepare();
        ASSERT_TRUE(outcome.project);
        outcome.project->extractedCopy->keep();
    }
    ASSERT_EQ(extracted().size(), 1);
    { ProjectOpening::Outcome dropped = prepare(); }
    EXPECT_EQ(extracted().size(), 1) << "a copy that was there before the opening was removed";

    // A carried file that is no picture is never written.
    const QString broken = carryingProject("no picture", "broken");
    const ProjectOpening::Outcome failed =
        ProjectOpening::prepareFile(QFile::encodeName(broken).toStdString(), cacheRoot(), {});
    EXPECT_FALSE(failed.project);
    EXPECT_EQ(extracted().size(), 1);
}
