/*
 * Checks by reading alone, without loading anything, that a library file is complete enough to be
 * mapped. The checks run from the outside in: file type, ELF header, program headers, then section
 * headers if listed. A table's bounds are tested against the file length before the table is read,
 * so sizes taken from a damaged file cannot drive a huge allocation. The first failed check writes
 * the reason and ends the work; on success the reason is left untouched.
 */
#include "shared_object_file.hpp"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace standin {

namespace {

#if defined(__x86_64__)
constexpr uint16_t THIS_MACHINE = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t THIS_MACHINE = EM_AARCH64;
#else
// On other processors the machine comparison is skipped and the remaining checks still apply.
constexpr uint16_t THIS_MACHINE = EM_NONE;
#endif

// Owns the descriptor and closes it on every return path of the check; copying is disabled because
// two owners would close it twice.
class File {
	int _fd = -1;

public:
	explicit File(const std::string &p_path) { _fd = open(p_path.c_str(), O_RDONLY | O_CLOEXEC); }
	~File() {
		if (_fd >= 0) {
			close(_fd);
		}
	}
	File(const File &) = delete;
	File &operator=(const File &) = delete;

	bool is_open() const { return _fd >= 0; }
	bool stat(struct stat &r_info) const { return fstat(_fd, &r_info) == 0; }
	// Succeeds only when the full size was read. pread may return fewer bytes than asked, so the
	// loop goes on from where it stopped; end of file or an error gives false.
	bool read_at(uint64_t p_offset, void *r_data, size_t p_size) const {
		char *out = static_cast<char *>(r_data);
		while (p_size > 0) {
			const ssize_t got = pread(_fd, out, p_size, off_t(p_offset));
			if (got <= 0) {
				return false;
			}
			out += got;
			p_offset += uint64_t(got);
			p_size -= size_t(got);
		}
		return true;
	}
};

// Whether p_count entries of p_size bytes from p_offset end within p_length, without overflow.
bool fits(uint64_t p_offset, uint64_t p_count, uint64_t p_size, uint64_t p_length) {
	if (p_offset > p_length) {
		return false;
	}
	// Dividing the remaining space avoids a product that could wrap. For 13 entries of 56 bytes at
	// offset 64, a length of 792 leaves 728 / 56 = 13 and fits, while 791 leaves 12 and does not.
	// Empty entries fit anywhere up to the end itself.
	return p_size == 0 || p_count <= (p_length - p_offset) / p_size;
}

std::string past_end(const std::string &p_what, uint64_t p_offset, uint64_t p_size, uint64_t p_length) {
	return p_what + " (bytes " + std::to_string(p_offset) + " to " + std::to_string(p_offset + p_size) + ") lies past its end at " + std::to_string(p_length) + " bytes";
}

} // namespace

bool check_shared_object_file(const std::string &p_path, std::string &r_reason) {
	File file(p_path);
	struct stat info;
	if (!file.is_open() || !file.stat(info)) {
		return true;
	}
	// A directory can be opened for reading too, so opening alone does not prove this is a regular
	// file.
	if (!S_ISREG(info.st_mode)) {
		r_reason = "it is not a file";
		return false;
	}
	const uint64_t length = uint64_t(info.st_size);
	Elf64_Ehdr header;
	if (length < sizeof(header) || !file.read_at(0, &header, sizeof(header))) {
		r_reason = "it is " + std::to_string(length) + " bytes long, too short for an ELF header";
		return false;
	}
	if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 || header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3) {
		r_reason = "it is not an ELF file";
		return false;
	}
	// The class and byte order must be settled before any wider field is used, since the header
	// was read straight into the native 64-bit struct.
	if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_ident[EI_VERSION] != EV_CURRENT || (THIS_MACHINE != EM_NONE && header.e_machine != THIS_MACHINE)) {
		r_reason = "it is not a 64-bit little-endian ELF file for this machine";
		return false;
	}
	// Position-independent executables carry ET_DYN as well, so they also get past this test.
	if (header.e_type != ET_DYN) {
		r_reason = "it is an ELF file but not a shared object";
		return false;
	}

	if (header.e_phnum == 0 || header.e_phentsize != sizeof(Elf64_Phdr)) {
		r_reason = "it has no program headers of the ELF size";
		return false;
	}
	if (!fits(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), length)) {
		r_reason = past_end("its program header table", header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr), length);
		return false;
	}
	std::vector<Elf64_Phdr> segments(header.e_phnum);
	if (!file.read_at(header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr))) {
		r_reason = "its program headers cannot be read";
		return false;
	}
	for (size_t i = 0; i < segments.size(); i++) {
		// Uses the size in the file, not the size in memory: a segment may be larger in memory,
		// where the rest is filled with zeros.
		if (!fits(segments[i].p_offset, 1, segments[i].p_filesz, length)) {
			r_reason = past_end("segment " + std::to_string(i), segments[i].p_offset, segments[i].p_filesz, length);
			return false;
		}
	}

	// Section headers are optional, but a file that lists them holds them whole. With more than 0xff00
	// sections the count sits in the first header's size.
	if (header.e_shoff == 0) {
		return true;
	}
	// Only the first header is tested here, because it may be needed to learn how many there are.
	if (header.e_shentsize != sizeof(Elf64_Shdr) || !fits(header.e_shoff, 1, sizeof(Elf64_Shdr), length)) {
		r_reason = past_end("its section header table", header.e_shoff, sizeof(Elf64_Shdr), length);
		return false;
	}
	Elf64_Shdr first;
	if (!file.read_at(header.e_shoff, &first, sizeof(first))) {
		r_reason = "its section headers cannot be read";
		return false;
	}
	// A zero in both places gives a count of zero; the steps below then read nothing and the file
	// passes.
	const uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
	if (!fits(header.e_shoff, count, sizeof(Elf64_Shdr), length)) {
		r_reason = past_end("its section header table", header.e_shoff, count * sizeof(Elf64_Shdr), length);
		return false;
	}
	std::vector<Elf64_Shdr> sections(count);
	if (!file.read_at(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) {
		r_reason = "its section headers cannot be read";
		return false;
	}
	for (size_t i = 0; i < sections.size(); i++) {
		// SHT_NOBITS sections such as .bss state a size but take up no bytes in the file, so their
		// range is not tested.
		if (sections[i].sh_type != SHT_NOBITS && !fits(sections[i].sh_offset, 1, sections[i].sh_size, length)) {
			r_reason = past_end("section " + std::to_string(i), sections[i].sh_offset, sections[i].sh_size, length);
			return false;
		}
	}
	return true;
}

} // namespace standin
