/*
 * Pins how a project's picture is found again or unpacked from its embedded copy, and how crash
 * copies are named and written. The naming rules are tested on plain strings, mostly in tables,
 * and need no files. The file tests each work in a temporary folder of their own and start from a
 * document with a fixed picture. Looking up a picture tries the bookmarked path first and unpacks
 * the embedded copy when that fails. Writing a crash copy joins the naming rules, a folder closed
 * to other users and an atomic replace.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/StencilProjectDocument.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace stencil;
namespace fs = std::filesystem;

namespace {

// Bytes above 0x7F keep their value. A literal passed here ends at its first NUL, so rows with a
// NUL list their bytes instead.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Gives each test an empty folder and removes it afterwards.
class ProjectPictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart. The folder is cleared first because
        // an aborted run may have left one under the same id.
        root_ = fs::temp_directory_path() / ("picture-files-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string root() const { return root_.string(); }

    // Uses lstat, so a symbolic link would report its own mode, not its target's. The mask leaves
    // only the permission bits.
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        ::lstat(path.c_str(), &st);
        return st.st_mode & 0777;
    }

    // A file that cannot be opened reads as empty text, so comparing it with expected content
    // fails.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The content is the same in each document, so its hash in the extracted file names is
    // constant. The 5 is the bridge width that the autosave test expects to find again.
    StencilProjectDocument withPicture(std::string baseName, std::optional<std::string> ext) const {
        StencilProjectDocument d(std::move(baseName), std::nullopt, 3, 5, false, false, false, 3, 200, {});
        d.embeddedImage = bytes("PICTURE");
        d.embeddedImageExt = std::move(ext);
        return d;
    }

    fs::path root_;
};

} // namespace

TEST(ProjectPictureNamesTest, BookmarkBytesTable) {
    struct Case {
        std::vector<uint8_t> bookmark;
        std::optional<std::string> path;
        const char* what;
    };
    // A bookmark counts as a path only if it is absolute, valid UTF-8 and free of NUL. The
    // overlong row matters because 0xC0 0xAF would turn into "/" in a lax decoder; 0xED 0xA0 0x80
    // would be the surrogate U+D800.
    const Case cases[] = {
        {bytes("/home/anna/Bilder/katze.png"), "/home/anna/Bilder/katze.png", "absolute path"},
        {bytes("/home/anna/K\xC3\xA4tze.png"), "/home/anna/K\xC3\xA4tze.png", "UTF-8 name"},
        {bytes("Bilder/katze.png"), std::nullopt, "relative path"},
        {{}, std::nullopt, "empty"},
        {{'/', 'a', 0, 'b'}, std::nullopt, "NUL inside"},
        {{'/', 'a', 0xFF}, std::nullopt, "invalid byte"},
        {{'/', 0xC3}, std::nullopt, "truncated sequence"},
        {{'/', 0xC0, 0xAF}, std::nullopt, "overlong slash"},
        {{'/', 0xED, 0xA0, 0x80}, std::nullopt, "surrogate"},
        {{'b', 'o', 'o', 'k', 0x00, 0x00, 0x01}, std::nullopt, "platform bookmark from elsewhere"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectPictureFiles::pathFromBookmark(c.bookmark), c.path) << c.what;
        // Checked in one direction only: bytes without a path must not resolve, but a well-formed
        // path need not exist on the machine running the test.
        EXPECT_FALSE(ProjectPictureFiles::resolveBookmark(c.bookmark) && !c.path) << c.what;
    }
    EXPECT_EQ(ProjectPictureFiles::bookmarkForPath("/a/b.png"), bytes("/a/b.png"));
    // A relative path is made absolute before it is stored, since reading back refuses relative
    // ones. The rest of it depends on the working directory, so only the first character is
    // compared.
    const auto relative = ProjectPictureFiles::bookmarkForPath("b.png");
    EXPECT_EQ(relative.front(), '/');
}

TEST(ProjectPictureNamesTest, ExtensionTable) {
    struct Case {
        std::optional<std::string> ext;
        std::string safe;
    };
    // One to ten lowercase ASCII letters or digits pass; anything else becomes "png". Ten letters
    // pass and eleven do not, and "JPG" is replaced, not lowered.
    const Case cases[] = {
        {"jpg", "jpg"},         {"png", "png"},       {"tiff2", "tiff2"},     {"abcdefghij", "abcdefghij"},
        {"abcdefghijk", "png"}, {"", "png"},          {std::nullopt, "png"},  {"JPG", "png"},
        {"../x", "png"},        {"p/ng", "png"},      {"pn g", "png"},        {std::string("pn\0g", 4), "png"},
        {"j\xC3\xA4", "png"},   {".png", "png"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectPictureFiles::safeExtension(c.ext), c.safe) << c.ext.value_or("(none)");

    // Taking the extension from a path does lower it first, so "JPG" gives "jpg" here. The dot of
    // ".hidden" starts the name and not an extension.
    EXPECT_EQ(ProjectPictureFiles::embeddedImageExtension("/x/Katze.JPG"), "jpg");
    EXPECT_EQ(ProjectPictureFiles::embeddedImageExtension("/x/Katze"), "png");
    EXPECT_EQ(ProjectPictureFiles::embeddedImageExtension("/x/.hidden"), "png");
    EXPECT_EQ(ProjectPictureFiles::embeddedImageExtension("/x/a.b.Png"), "png");
}

// The order of the steps matters. Bidirectional controls go first, then come the checks for a
// leading "-" and for an empty name: a lone control ends as "Stencil", and a control before "-rf"
// still gives "_rf".
TEST(ProjectPictureNamesTest, BaseNameTable) {
    struct Case {
        std::string name;
        std::string safe;
    };
    // Some literals are split because a hex escape takes in as many hex digits as follow: "\x9C"
    // directly before "b" would be read as one longer escape.
    const Case cases[] = {
        {"Katze", "Katze"},          {"a/b", "a_b"},       {"../../etc/passwd", ".._.._etc_passwd"},
        {"", "Stencil"},             {".", "Stencil"},     {"..", "Stencil"},
        {"/", "_"},                  {std::string("a\0b", 3), "a_b"}, {"K\xC3\xA4tze", "K\xC3\xA4tze"},
        // Control characters (C0, DEL, C1) never reach a file name.
        {"a\nb\tc\x1B[31m\x7F", "a_b_c_[31m_"}, {"x\xC2\x85y", "x_y"},
        // No leading "-" (an option to tools) or "~" (the home folder); inside the name they stay.
        {"-rf", "_rf"},              {"~Katze", "_Katze"}, {"a-b~c", "a-b~c"},
        // Bytes that are not UTF-8 (Latin-1, a cut character, an overlong "/") become U+FFFD.
        {"K\xE4tze", "K\xEF\xBF\xBDtze"}, {"ab\xC3", "ab\xEF\xBF\xBD"}, {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Bidirectional controls would show the name reversed ("Rechnung<RLO>gnp.exe"): they are dropped.
        {"Rechnung\xE2\x80\xAEgnp.sh", "Rechnunggnp.sh"},
        {"a\xD8\x9C" "b\xE2\x80\x8E" "c\xE2\x80\x8F" "d\xE2\x80\xAA" "e\xE2\x80\xAB" "f\xE2\x80\xAC" "g\xE2\x80\xAD" "h",
         "abcdefgh"},
        {"\xE2\x81\xA6" "x\xE2\x81\xA7" "y\xE2\x81\xA8" "z\xE2\x81\xA9", "xyz"},
        {"\xE2\x80\xAE", "Stencil"}, {"\xE2\x80\xAE-rf", "_rf"},
        // Characters next to them stay ("\u2028" is no bidirectional control; "\u05D0" is Hebrew).
        {"\xE2\x80\xA8\xD7\x90", "\xE2\x80\xA8\xD7\x90"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectPictureFiles::safeBaseName(c.name), c.safe) << c.name;

    // Long names are cut at a character boundary (each "ä" is two bytes).
    std::string umlauts;
    for (int i = 0; i < 150; ++i) umlauts += "\xC3\xA4";
    // The input has 301 bytes. Within 200 fit the "x" and 99 whole umlauts, 199 bytes; cutting at
    // exactly 200 would split the next one.
    const std::string cut = ProjectPictureFiles::safeBaseName("x" + umlauts);
    EXPECT_LE(cut.size(), 200u);
    EXPECT_EQ(cut.size() % 2, 1u);  // "x" plus whole two-byte characters
    // Without a key as second argument the name carries no tag.
    EXPECT_EQ(ProjectPictureFiles::autosaveFileName("a/b"), "Autosave_a_b.pellmor");
    EXPECT_EQ(ProjectPictureFiles::autosaveFileName(".."), "Autosave_Stencil.pellmor");
}

TEST_F(ProjectPictureFilesTest, CrashCopiesOfEqualNamesInOtherFoldersDiffer) {
    // The second argument is a key that goes into the name as a ten-digit tag, so equal project
    // names from different folders do not overwrite each other's crash copy.
    const std::string first = ProjectPictureFiles::autosaveFileName("Poster", "/home/a/Poster.png");
    const std::string second = ProjectPictureFiles::autosaveFileName("Poster", "/home/b/Poster.png");
    EXPECT_NE(first, second);
    EXPECT_EQ(first, ProjectPictureFiles::autosaveFileName("Poster", "/home/a/Poster.png")) << "stable";
    EXPECT_EQ(first.rfind("Autosave_Poster_", 0), 0u) << first;
    EXPECT_EQ(first.size(), std::string("Autosave_Poster_0123456789.pellmor").size()) << first;
    // The tag is the start of the key's SHA-256 (of "/p": 00d74baf14…): crash copies already written keep
    // their names.
    EXPECT_EQ(ProjectPictureFiles::autosaveFileName("Poster", "/p"), "Autosave_Poster_00d74baf14.pellmor");
    // A long name leaves room for the tag and a temporary suffix within one file name.
    std::string umlauts;
    for (int i = 0; i < 150; ++i) umlauts += "\xC3\xA4";
    const std::string cut = ProjectPictureFiles::autosaveFileName("x" + umlauts, "/p");
    // 255 bytes is the usual limit for one file name. The dot and the suffix take 30, which leaves
    // 225. A 199-byte base name would reach 227 with prefix, tag and ending, so a tagged name has
    // to be cut shorter than a plain one.
    EXPECT_LE(cut.size() + 1 + std::string(".pellmor-tmp-1234567-12345678").size(), 255u);
    EXPECT_EQ(ProjectPictureFiles::autosaveFileName("a/b", "/p").find('/'), std::string::npos);
}

TEST_F(ProjectPictureFilesTest, AutosaveWorksForANameThatIsNotUtf8) {
    // These three bytes are Latin-1 letters and not UTF-8. Each becomes U+FFFD, both in the file
    // name and in the name stored inside the document.
    StencilProjectDocument doc = withPicture("Katze \xE4\xF6\xFC", "png");
    ASSERT_TRUE(ProjectPictureFiles::writeAutosave(doc, root()));
    const std::string file = root() + "/Autosave_Katze \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.pellmor";
    const auto saved = StencilProjectDocument::decode(contents(file));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->baseName, "Katze \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(ProjectPictureFilesTest, ExtractsIntoPrivateFolder) {
    const auto path = ProjectPictureFiles::extractEmbeddedPicture(withPicture("../Katze", "jpg"), root());
    ASSERT_TRUE(path);
    // The first 16 hex digits of the SHA-256 of "PICTURE".
    EXPECT_EQ(*path, root() + "/ProjektBilder/.._Katze-a15820b16c7daa37.jpg");
    EXPECT_EQ(contents(*path), "PICTURE");
    // Folder and file are open to their owner only, whatever the process umask adds or leaves out.
    EXPECT_EQ(modeOf(root() + "/ProjektBilder"), 0700u);
    EXPECT_EQ(modeOf(*path), 0600u);

    // Name and extension both fall back here, while the hash part stays the same because the
    // picture does.
    const auto odd = ProjectPictureFiles::extractEmbeddedPicture(withPicture("..", "../../x"), root());
    ASSERT_TRUE(odd);
    EXPECT_EQ(*odd, root() + "/ProjektBilder/Stencil-a15820b16c7daa37.png");
    // Nothing was written outside the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
}

// Two projects whose pictures have one name share no extracted file: each keeps its own picture.
TEST_F(ProjectPictureFilesTest, PicturesOfOneNameButOtherContentGetFilesOfTheirOwn) {
    // Name and extension are equal, so only the content hash can keep the two files apart.
    StencilProjectDocument first = withPicture("Logo", "png");
    StencilProjectDocument second = withPicture("Logo", "png");
    second.embeddedImage = bytes("ANOTHER PICTURE");
    const auto a = ProjectPictureFiles::extractEmbeddedPicture(first, root());
    const auto b = ProjectPictureFiles::extractEmbeddedPicture(second, root());
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(contents(*a), "PICTURE");
    EXPECT_EQ(contents(*b), "ANOTHER PICTURE");
    EXPECT_EQ(ProjectPictureFiles::extractEmbeddedPicture(first, root()), a) << "the same picture, the same file";

    // Known SHA-256 values, also across the 64-byte blocks: the empty text, 200 times "a".
    EXPECT_EQ(ProjectPictureFiles::extractedPictureName("x", {}, "png"), "x-e3b0c44298fc1c14.png");
    // 200 bytes fill three blocks of 64 and leave 8 for a last, padded one. The absent extension
    // also shows the "png" fallback.
    EXPECT_EQ(ProjectPictureFiles::extractedPictureName("x", std::vector<uint8_t>(200, 'a'), std::nullopt),
              "x-c2a908d98f5df987.png");
}

TEST_F(ProjectPictureFilesTest, AFolderThatCannotBeUsedIsNamed) {
    const std::string other = root() + "/other";
    fs::create_directories(other);
    fs::create_directories(root() + "/cache");
    // A link stands where the private folder belongs. Extraction must refuse it, report the path
    // of the link and write nothing into its target.
    fs::create_directory_symlink(other, root() + "/cache/ProjektBilder");
    std::string error;
    EXPECT_FALSE(ProjectPictureFiles::extractEmbeddedPicture(withPicture("a", "png"), root() + "/cache", &error));
    EXPECT_EQ(error, root() + "/cache/ProjektBilder");
    EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(ProjectPictureFilesTest, WideFolderIsNarrowedAndLinkRefused) {
    const std::string folder = root() + "/ProjektBilder";
    // The mode is set in a separate step because the umask would narrow it at creation.
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    // An existing folder with wide permissions is still used, but only the owner has access
    // afterwards.
    ASSERT_TRUE(ProjectPictureFiles::extractEmbeddedPicture(withPicture("a", "png"), root()));
    EXPECT_EQ(modeOf(folder), 0700u);

    const std::string other = root() + "/other";
    const std::string linkRoot = root() + "/linked";
    fs::create_directories(other);
    fs::create_directories(linkRoot);
    fs::create_directory_symlink(other, linkRoot + "/ProjektBilder");
    EXPECT_FALSE(ProjectPictureFiles::extractEmbeddedPicture(withPicture("a", "png"), linkRoot));
    EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(ProjectPictureFilesTest, LocatePictureUsesBookmarkThenEmbeddedCopy) {
    const std::string picture = root() + "/bild.png";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is looked up.
    std::ofstream(picture) << "ORIGINAL";

    StencilProjectDocument d = withPicture("bild", "png");
    d.imageURLBookmark = ProjectPictureFiles::bookmarkForPath(picture);
    // The original wins over the embedded copy as long as its path leads to a file.
    EXPECT_EQ(ProjectPictureFiles::locatePicture(d, root() + "/private"), picture);

    // A well-formed path without a file and, further down, bytes that are no path both lead to the
    // embedded copy.
    d.imageURLBookmark = bytes(root() + "/missing.png");
    const auto extracted = ProjectPictureFiles::locatePicture(d, root() + "/private");
    ASSERT_TRUE(extracted);
    EXPECT_EQ(contents(*extracted), "PICTURE");

    d.imageURLBookmark = std::vector<uint8_t>{0xFF, 0xFE};
    EXPECT_TRUE(ProjectPictureFiles::locatePicture(d, root() + "/private"));

    // With the embedded copy gone there is nothing to fall back on, so an unusable bookmark means
    // no picture.
    d.embeddedImage.reset();
    EXPECT_FALSE(ProjectPictureFiles::locatePicture(d, root() + "/private"));
    d.imageURLBookmark = bytes(root());  // a folder is not a picture
    EXPECT_FALSE(ProjectPictureFiles::locatePicture(d, root() + "/private"));
}

TEST_F(ProjectPictureFilesTest, AtomicWriteReplacesWholeFile) {
    const std::string path = root() + "/Autosave_x.pellmor";
    ASSERT_TRUE(ProjectPictureFiles::writeFileAtomically(path, bytes("first, longer content")));
    // The second content is shorter on purpose: writing over the old file in place would leave its
    // tail behind.
    ASSERT_TRUE(ProjectPictureFiles::writeFileAtomically(path, bytes("second")));
    EXPECT_EQ(contents(path), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);  // no temp left
    // Missing parent folders are not created here; the write reports failure.
    EXPECT_FALSE(ProjectPictureFiles::writeFileAtomically(root() + "/no/such/folder/f", bytes("x")));
}

TEST_F(ProjectPictureFilesTest, AutosaveUsesSafeNameInPrivateFolder) {
    StencilProjectDocument d = withPicture("../Katze", "png");
    d.embeddedImage.reset();
    const std::string folder = root() + "/PellmorStudio";
    // The folder does not exist yet, so writing the crash copy has to create it, with access for
    // the owner only.
    ASSERT_TRUE(ProjectPictureFiles::writeAutosave(d, folder));
    const std::string path = folder + "/Autosave_.._Katze.pellmor";
    // Only the file name is altered; the document keeps the project name as it was.
    EXPECT_EQ(StencilProjectDocument::decode(contents(path))->baseName, "../Katze");
    EXPECT_EQ(modeOf(folder), 0700u);

    // A width that is not a number makes the save fail, and it must fail before the earlier copy
    // is replaced.
    d.bridgeWidth = std::nan("");
    EXPECT_FALSE(ProjectPictureFiles::writeAutosave(d, folder));
    EXPECT_EQ(StencilProjectDocument::decode(contents(path))->bridgeWidth, 5);  // old file kept
}

TEST(ProjectPictureNamesTest, DefaultFoldersArePerUser) {
    // The exact place depends on the user's environment, so only an absolute path and the
    // program's folder name are checked.
    const std::string privateRoot = ProjectPictureFiles::defaultPrivateRoot();
    EXPECT_EQ(privateRoot.front(), '/');
    EXPECT_NE(privateRoot.find("PellmorStudio"), std::string::npos);
    EXPECT_NE(ProjectPictureFiles::defaultAutosaveFolder().find("PellmorStudio"), std::string::npos);
}

TEST(ProjectPictureNamesTest, BaseNameOfPictureIsAlwaysText) {
    struct Case { std::string path, base; };
    // Only the last extension is removed, and a name that merely starts with a dot stays whole.
    // Each byte of a broken sequence gets its own U+FFFD: 0xE0 0x80 0x80 gives three, the cut 0xC3
    // one.
    const Case cases[] = {
        {"/x/photo.final.png", "photo.final"},
        {"/x/Katze", "Katze"},
        {"/x/.hidden", ".hidden"},
        {"/x/K\xC3\xA4tzchen.JPG", "K\xC3\xA4tzchen"},
        {"/x/bild\xFF\xFE.png", "bild\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"/x/a\xC3.png", "a\xEF\xBF\xBD"},            // cut sequence
        {"/x/\xE0\x80\x80z.png", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},  // overlong form
    };
    for (const Case& c : cases) EXPECT_EQ(ProjectPictureFiles::baseNameOfPicture(c.path), c.base) << c.path;
    // Valid two-byte characters must pass through unchanged.
    EXPECT_EQ(ProjectPictureFiles::replacingInvalidUtf8("gr\xC3\xBC\xC3\x9F"), "gr\xC3\xBC\xC3\x9F");
}
