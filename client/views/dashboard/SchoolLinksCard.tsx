import { Share2 } from 'lucide-react';
import type { DirectorDashboardAnswer } from '@/core/context';
import { PublicLinkCard, publicLinkUrl, type PublicPage } from '@/shared/PublicLinkCard';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/shared/ui';

interface LinkEntry {
  page: PublicPage;
  title: string;
  description: string;
  shown: boolean;
}

/** The public addresses parents and candidates use; registration and recruitment only when enabled. */
export function schoolLinks(answer: DirectorDashboardAnswer): LinkEntry[] {
  const services = answer.onlineServices ?? {};
  const all: LinkEntry[] = [
    { page: 'inscription', title: 'Inscription en ligne', description: "Permet aux parents d'inscrire leurs enfants depuis chez eux.", shown: !!services.registrationEnabled },
    { page: 'paiement-scolarite', title: 'Paiement de la scolarité', description: 'Permet aux parents de régler la scolarité en ligne.', shown: true },
    { page: 'recrutement', title: 'Recrutement des enseignants', description: 'Permet aux enseignants de déposer leur candidature.', shown: !!services.recruitmentEnabled },
  ];
  return all.filter((l) => l.shown);
}

export function SchoolLinksCard({ answer, schoolId }: { answer: DirectorDashboardAnswer; schoolId: string }) {
  return (
    <Card>
      <CardHeader>
        <div className="flex items-center gap-2">
          <Share2 aria-hidden className="size-5 text-brand" />
          <CardTitle>Liens à partager</CardTitle>
        </div>
        <CardDescription>Copiez ces adresses pour les diffuser aux parents et aux candidats enseignants.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        {schoolLinks(answer).map((link) => (
          <PublicLinkCard key={link.page} title={link.title} description={link.description} url={publicLinkUrl(link.page, schoolId)} />
        ))}
      </CardContent>
    </Card>
  );
}
