// sawdust-pack check|regen [DIR]: checks or rewrites the stored solutions and hint masks. The
// masks come from replaying each solution in the real game.
#include <iostream>

#include "solver/InGame.h"
#include "solver/Pack.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: sawdust-pack check|regen [DIR]\n";
        return 2;
    }
    const std::filesystem::path dir = argc == 3 ? argv[2] : SAWDUST_LEVEL_DIR;
    return sawdust::solver::RunPack(argv[1], dir, std::cout, sawdust::solver::GameHintMask);
}
