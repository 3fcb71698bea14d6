#pragma once

#include "catalogue/CatalogueFiles.h"
#include "gui/main/MainWindowFixture.h"
#include "platform/Utf8Path.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

// The whole program with its catalogue, "menu" in the start folder, made by
// the test folder by folder and picture by picture.
class CatalogueTest : public MainWindowTest {
protected:
    std::filesystem::path Menu() const { return dir.Path() / "menu"; }

    void Folder(const std::string& relative)
    {
        std::filesystem::create_directories(Menu() / bitloom::Utf8Path(relative));
    }

    // A picture file at relative with the given lines after "[values]".
    void Picture(const std::string& relative, std::initializer_list<std::string_view> lines)
    {
        const std::filesystem::path path = Menu() / bitloom::Utf8Path(relative);
        std::filesystem::create_directories(path.parent_path());
        WriteDescriptionLines(path, lines);
    }
};
