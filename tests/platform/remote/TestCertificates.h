#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// Certificates for the HTTPS tests, made by the openssl program once per run in a folder of
// their own: a test authority, a server certificate it signed for 127.0.0.1, one it signed for
// another host, and a self-signed one for 127.0.0.1 that nobody vouches for.
class TestCertificates {
public:
    static const TestCertificates& Get() {
        static const TestCertificates made;
        return made;
    }

    std::string Authority() const { return File("ca.pem"); }
    std::string Certificate(const char* name) const { return File(std::string(name) + ".pem"); }
    std::string Key(const char* name) const { return File(std::string(name) + ".key"); }

    ~TestCertificates() {
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }

private:
    TestCertificates()
        : m_Dir(std::filesystem::temp_directory_path() / ("sawdust_certs_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        Run("req -x509" + key + " -days 2 -subj /CN=Sawdust-test-authority -keyout ca.key -out ca.pem");
        Sign("server", "IP:127.0.0.1");
        Sign("elsewhere", "DNS:elsewhere.invalid");
        Run("req -x509" + key + " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1" +
            " -keyout stranger.key -out stranger.pem");
    }

    // A certificate for `names`, signed by the test authority.
    void Sign(const std::string& name, const std::string& names) {
        std::ofstream(m_Dir / (name + ".ext")) << "subjectAltName=" << names
                                                << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
        Run("req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + name + " -keyout " +
            name + ".key -out " + name + ".csr");
        Run("x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile " + name +
            ".ext -out " + name + ".pem");
    }

    void Run(const std::string& arguments) const {
        const std::string command =
            "cd '" + m_Dir.string() + "' && '" SAWDUST_OPENSSL "' " + arguments + " >openssl.log 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl " + arguments + " failed; see " + (m_Dir / "openssl.log").string());
    }

    std::string File(const std::string& name) const { return (m_Dir / name).string(); }

    std::filesystem::path m_Dir;
};
