# Reads an exported vCard file with Perl's Text::vCard and checks that it
# finds every card and, over all cards, every phone number.
#   text_vcard_check.pl CARDS.vcf CARDS NUMBERS
use strict;
use warnings;
use Text::vCard::Addressbook;

my ($path, $count, $numbers) = @ARGV;
# Text::vCard warns about values with a semicolon it does not split (a 4.0
# data URI); those are not what is checked here.
my $warnings = 0;
local $SIG{__WARN__} = sub { $warnings++ };
my $book = Text::vCard::Addressbook->load([$path]);
my @cards = $book->vcards();
die "Text::vCard reads " . scalar(@cards) . " cards, the file holds $count\n" if @cards != $count;
my $seen = 0;
for my $card (@cards) {
    my $tels = $card->get('tel');
    $seen += scalar(@$tels) if $tels;
}
die "Text::vCard reads $seen numbers, the file holds $numbers\n" if $seen != $numbers;
print "Text::vCard reads $count cards and $numbers numbers ($warnings warnings)\n";
