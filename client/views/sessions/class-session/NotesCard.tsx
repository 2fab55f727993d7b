import { Card, CardContent, CardHeader, CardTitle, Textarea } from '@/shared/ui';

export function NotesCard({ notes, disabled, onChange }: { notes: string; disabled: boolean; onChange: (notes: string) => void }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>
          <label htmlFor="session-notes">Notions abordées</label>
        </CardTitle>
      </CardHeader>
      <CardContent>
        <Textarea
          id="session-notes"
          rows={5}
          placeholder="Décrivez les notions abordées pendant le cours..."
          value={notes}
          disabled={disabled}
          onChange={(e) => onChange(e.target.value)}
        />
      </CardContent>
    </Card>
  );
}
